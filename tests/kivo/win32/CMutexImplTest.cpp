/*
 * Checks a mutex that the thread holding it may lock again, the holder that shares one between
 * copies, and the global mutex. Because the holding thread always gets in, only a second thread
 * can show whether the mutex is free; a helper starts one for each such try.
 */
#include "kivo/win32/CMutexImpl.h"

#include "kivo/CLock.h"
#include "kivo/CMutexHolder.h"
#include "kivo/Cast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kivo;

namespace {

// Unlocks on the thread that took the lock, as a critical section requires. The join lets the
// plain bool be read afterwards.
bool tryLockOnAnotherThread(IMutex* mutex, uint32_t timeoutMs) {
    bool taken = false;
    std::thread other([&] {
        taken = mutex->tryLock(timeoutMs);
        if (taken)
            mutex->unlock();
    });
    other.join();
    return taken;
}

} // namespace

TEST(CMutexImplTest, CreateMutexMakesACriticalSectionMutex) {
    P<IMutex> mutex = createMutex();
    EXPECT_NE(cast<win32::CMutexImpl>(mutex.get()), nullptr);
}

TEST(CMutexImplTest, TryLockOfAMutexHeldByAnotherThreadFailsAtOnce) {
    P<IMutex> mutex = createMutex();
    CLock lock(mutex);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(tryLockOnAnotherThread(mutex, 60000));
    // The time-out is not used: far from the minute it names.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(CMutexImplTest, TryLockOfAMutexHeldByTheCallingThreadSucceeds) {
    P<IMutex> mutex = createMutex();
    CLock lock(mutex);
    // A nested lock with its own unlock; the guard gives back only the lock it took.
    ASSERT_TRUE(mutex->tryLock(0));
    mutex->unlock();
}

TEST(CMutexImplTest, EachLockNeedsItsUnlock) {
    P<IMutex> mutex = createMutex();
    mutex->lock();
    mutex->lock();
    mutex->unlock();
    // Two locks less one unlock leave one, so others are still kept out.
    EXPECT_FALSE(tryLockOnAnotherThread(mutex, 0));
    mutex->unlock();
    EXPECT_TRUE(tryLockOnAnotherThread(mutex, 0));
}

TEST(CMutexImplTest, LockIsReleasedWhenTheScopeEnds) {
    P<IMutex> mutex = createMutex();
    {
        CLock lock(mutex.get());
        EXPECT_FALSE(tryLockOnAnotherThread(mutex, 0));
    }
    EXPECT_TRUE(tryLockOnAnotherThread(mutex, 0));
}

TEST(CMutexImplTest, GlobalMutexIsOneProcessWideMutex) {
    EXPECT_EQ(getGlobalMutex().get().get(), getGlobalMutex().get().get());
    EXPECT_NE(getGlobalMutex().get().get(), nullptr);
}

TEST(CMutexImplTest, CopiedHolderSharesTheMutex) {
    CMutexHolder holder;
    CMutexHolder copy = holder;
    EXPECT_EQ(copy.get().get(), holder.get().get());
    // Holders made separately each have their own mutex; only copying shares one.
    EXPECT_NE(CMutexHolder().get().get(), holder.get().get());
}
