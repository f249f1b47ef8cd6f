#include "kivo/win32/CGlobalMutexImpl.h"

#include "kivo/CException.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

using kivo::String;
using kivo::win32::CGlobalMutexImpl;

namespace {

String uniqueName(const wchar_t* purpose) {
    std::wstring name = L"kivo.test.CGlobalMutexImpl.";
    name += purpose;
    name += L".";
    name += std::to_wstring(GetCurrentProcessId());
    return String::fromWChar(name.c_str());
}

bool tryLockOnAnotherThread(CGlobalMutexImpl& mutex) {
    bool taken = false;
    std::thread other([&] {
        taken = mutex.tryLock(0);
        if (taken)
            mutex.unlock();
    });
    other.join();
    return taken;
}

} // namespace

TEST(CGlobalMutexImplTest, TwoMutexesOfOneNameExcludeEachOther) {
    String name = uniqueName(L"shared");
    CGlobalMutexImpl first(name);
    CGlobalMutexImpl second(name);
    first.lock();
    EXPECT_FALSE(tryLockOnAnotherThread(second));
    first.unlock();
    EXPECT_TRUE(tryLockOnAnotherThread(second));
}

TEST(CGlobalMutexImplTest, OwnerMayLockAgainAndNeedsEveryUnlock) {
    CGlobalMutexImpl mutex(uniqueName(L"recursive"));
    mutex.lock();
    EXPECT_TRUE(mutex.tryLock(0));
    mutex.unlock();
    EXPECT_FALSE(tryLockOnAnotherThread(mutex));
    mutex.unlock();
    EXPECT_TRUE(tryLockOnAnotherThread(mutex));
}

TEST(CGlobalMutexImplTest, LockTakesOverAnAbandonedMutex) {
    CGlobalMutexImpl mutex(uniqueName(L"abandoned"));
    std::thread owner([&] { mutex.lock(); });
    owner.join();
    mutex.lock();
    EXPECT_FALSE(tryLockOnAnotherThread(mutex));
    mutex.unlock();
    EXPECT_TRUE(tryLockOnAnotherThread(mutex));
}

TEST(CGlobalMutexImplTest, RefusedNameThrowsWithTheName) {
    // A name in a namespace that does not exist is refused by the system.
    String name(L"NoSuchNamespace\\kivo.test");
    try {
        CGlobalMutexImpl mutex(name);
        ADD_FAILURE() << "no exception";
    } catch (const kivo::CException& error) {
        EXPECT_TRUE(error.getType()->isNull());
        EXPECT_TRUE(error.getMessage()->equals(L"Error createing global mutex NoSuchNamespace\\kivo.test"));
    }
}
