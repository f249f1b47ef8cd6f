/*
 * Checks the exports that need no device or file: null arguments, the last error and the global
 * cleanup. A null handle must give a plain failure value and leave no last error, on one thread or
 * on sixteen at once. The cleanup must be repeatable and leave the library usable, so tests call
 * exports again after it. The last test adds the windows the library keeps on a thread, which are
 * counted before, during and after a cleanup from another thread.
 */
#include "capi/HostTestSupport.h"
#include "kivo/win32/MessagePump.h"
#include "kivo/win32/ThreadWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kivo::test;

TEST(CoreExports, CleanupTwiceInARowIsHarmless) {
    KIVO_CleanupGlobalInstances();
    KIVO_CleanupGlobalInstances();
}

TEST(CoreExports, ReleasingAndFreeingNullAreHarmless) {
    KIVO_IBase_Release(nullptr);
    KIVO_freeWideString(nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST(CoreExports, TextOfANullHandleIsNull) {
    EXPECT_EQ(KIVO_getString(nullptr), nullptr);
}

TEST(CoreExports, ThreadThatNeverCalledAGuardedExportHasNoLastError) {
    // Starts as false, so only the answer from the fresh thread can make the test pass.
    bool none = false;
    std::thread fresh([&] { none = hasNoLastError(); });
    fresh.join();
    EXPECT_TRUE(none);
}

TEST(CoreExports, NullHandlesFailWithoutALastError) {
    EXPECT_EQ(KIVO_ImageObject_IsValid(nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(KIVO_EnumHasMore(nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
}

TEST(CoreExports, GuardedCallsFromSixteenThreadsLeaveNoLastErrorAnywhere) {
    const int threads = 16;
    // The workers only count, and the main thread judges the sum after joining them.
    std::atomic<int> wrong(0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                if (KIVO_ImageObject_IsValid(nullptr) != 0 || KIVO_EnumHasMore(nullptr) != 0)
                    ++wrong;
                if (!hasNoLastError())
                    ++wrong;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(hasNoLastError());
}

TEST(CoreExports, CleanupLeavesTheLastErrorStoreWorking) {
    EXPECT_EQ(KIVO_ImageObject_IsValid(nullptr), 0);
    KIVO_CleanupGlobalInstances();
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(KIVO_EnumHasMore(nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
}

void KIVO_CALL ignoreVolume(const wchar_t*) {}

TEST(CoreExports, CleanupOnAShutdownThreadLeavesNoWindowOnceTheMainThreadPumps) {
    pumpWaitingMessages();
    // Clears what earlier tests left waiting, so that the count below is a steady baseline.
    const int before = libraryWindowCount();
    for (int round = 0; round < 3; ++round) {
        // The hub's work loop and the disk file system's volume events each
        // keep windows of this thread.
        EXPECT_GT(KIVO_ISYSTEM_GetProcessorCount(), 0);
        // The listener is removed at once, yet the three windows stay until the cleanup.
        EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(
                      KIVO_FileSystemManagerAddVolumeListener(ignoreVolume, ignoreVolume)),
                  1);
        EXPECT_EQ(libraryWindowCount(), before + 3);
        // Windows can destroy a window only on the thread that created it, so the cleanup
        // elsewhere leaves that to the message pump below.
        std::thread(KIVO_CleanupGlobalInstances).join();
        pumpWaitingMessages();
        EXPECT_EQ(libraryWindowCount(), before) << "round " << round;
    }
}
