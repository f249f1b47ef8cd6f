/*
 * Exercises named mutexes obtained from the global factory: exclusion by name, repeated locking,
 * owners that end while holding the lock, and a name already in use. A Windows mutex belongs to a
 * thread, which may take it again, so whether it is held is asked from a second thread. The names
 * differ per process and per purpose, which keeps the cases apart.
 */
#include "kivo/win32/CGlobalMutexImpl.h"

#include "kivo/CException.h"
#include "kivo/IMutexFactory.h"
#include "kivo/String.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

using namespace kivo;
using kivo::test::wideText;

namespace {

// Test processes run in parallel: names carry the process id.
String uniqueName(const char* purpose) {
    std::string name = std::string("kivo.test.") + purpose + "." +
                       std::to_string(GetCurrentProcessId());
    return String::fromCodePage(name.c_str());
}

P<IMutex> createNamed(const String& name) {
    return createGlobalInstance<IMutexFactory>()->createGlobalMutex(name);
}

bool tryLockOnAnotherThread(IMutex* mutex) {
    bool taken = false;
    // The unlock happens on the thread that took the lock, as only the owner can release it.
    // Leaving it held would abandon the mutex and change what the next check sees.
    std::thread other([&] {
        taken = mutex->tryLock(0);
        if (taken)
            mutex->unlock();
    });
    other.join();
    return taken;
}

} // namespace

TEST(CGlobalMutexImplTest, FactoryMakesANamedMutex) {
    P<IMutex> mutex = createNamed(uniqueName("factory"));
    EXPECT_NE(dynamic_cast<win32::CGlobalMutexImpl*>(mutex.get()), nullptr);
}

TEST(CGlobalMutexImplTest, MutexesWithTheSameNameExcludeEachOtherAcrossThreads) {
    String name = uniqueName("same");
    P<IMutex> first = createNamed(name);
    P<IMutex> second = createNamed(name);
    first->lock();
    EXPECT_FALSE(tryLockOnAnotherThread(second));
    first->unlock();
    EXPECT_TRUE(tryLockOnAnotherThread(second));
}

TEST(CGlobalMutexImplTest, MutexesWithOtherNamesDoNotExclude) {
    P<IMutex> first = createNamed(uniqueName("one"));
    P<IMutex> second = createNamed(uniqueName("two"));
    first->lock();
    EXPECT_TRUE(tryLockOnAnotherThread(second));
    first->unlock();
}

TEST(CGlobalMutexImplTest, EachLockNeedsItsUnlock) {
    P<IMutex> mutex = createNamed(uniqueName("recursive"));
    mutex->lock();
    // The owner gets in again without waiting, and the count is now 2. The first unlock leaves 1,
    // so others are still kept out.
    ASSERT_TRUE(mutex->tryLock(0));
    mutex->unlock();
    EXPECT_FALSE(tryLockOnAnotherThread(mutex));
    mutex->unlock();
    EXPECT_TRUE(tryLockOnAnotherThread(mutex));
}

TEST(CGlobalMutexImplTest, AbandonedMutexCanBeLockedAndStaysOwnedByTheLocker) {
    struct Case {
        const char* name;
        bool useTryLock;
    };
    const Case cases[] = {{"lock", false}, {"tryLock", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<IMutex> mutex = createNamed(uniqueName(c.name));
        std::thread owner([&] { mutex->lock(); });  // ends without unlocking
        owner.join();
        if (c.useTryLock)
            ASSERT_TRUE(mutex->tryLock(1000));
        else
            mutex->lock();
        // Windows grants an abandoned mutex to the next waiter, with a result that differs from a
        // normal wait. That result has to count as locked, and this checks that ownership did
        // pass.
        EXPECT_FALSE(tryLockOnAnotherThread(mutex));
        mutex->unlock();
        EXPECT_TRUE(tryLockOnAnotherThread(mutex));
    }
}

TEST(CGlobalMutexImplTest, NameTakenByAnotherKindOfObjectThrows) {
    String name = uniqueName("event");
    // Events and mutexes share one namespace in Windows, so this name cannot be used for a mutex
    // while the event exists. The handle stays open until the check is done.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE,
                                static_cast<const wchar_t*>(String::toWChar(name)->getData()));
    ASSERT_NE(event, nullptr);
    try {
        createNamed(name);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(wideText(e.getMessage()), L"Error createing global mutex " + wideText(name));
        EXPECT_TRUE(e.getType()->isNull());
    }
    CloseHandle(event);
}
