/*
 * Checks the thread manager that the global registry serves, and a fresh one, on thread ids and on
 * which thread counts as the main one. CAsker carries the questions onto another thread and stores
 * the answers, which the test reads after joining that thread.
 */
#include "kivo/win32/CThreadManager.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CObject.h"
#include "kivo/Cast.h"
#include "kivo/IThreadManager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

using namespace kivo;

namespace {

// Static initialisers run on the process's first thread, whichever thread the
// test runner later runs a test on.
const DWORD g_loadingThreadId = GetCurrentThreadId();

class CAsker : public CObject {
public:
    void ask() {
        threadId = getGlobalInstance<IThreadManager>()->getCurrentThreadId();
        isMain = getGlobalInstance<IThreadManager>()->isMainThread();
    }
    uint64_t threadId = 0;
    // Starts as true, so the tests expecting false fail if ask never ran.
    bool isMain = true;
};

} // namespace

TEST(CThreadManagerTest, RegistryServesTheWindowsThreadManager) {
    EXPECT_NE(cast<win32::CThreadManager>(getGlobalInstance<IThreadManager>().get()), nullptr);
}

TEST(CThreadManagerTest, ThreadIdsDifferBetweenThreadsAndFitIn32Bits) {
    P<IThreadManager> manager = getGlobalInstance<IThreadManager>();
    P<CAsker> asker = make<CAsker>();
    createThread(TMemberCallback(asker.get(), &CAsker::ask, true))->join(0);
    uint64_t own = manager->getCurrentThreadId();
    EXPECT_NE(asker->threadId, own);
    EXPECT_NE(asker->threadId, 0u);
    // The cast comes before the shift because shifting a 32-bit 1 by 32 places is undefined.
    EXPECT_LT(asker->threadId, uint64_t(1) << 32);
    EXPECT_LT(own, uint64_t(1) << 32);
    EXPECT_EQ(own, uint64_t(GetCurrentThreadId()));
}

TEST(CThreadManagerTest, MainThreadIsTheThreadThatLoadedTheProcess) {
    // A fresh manager searches again instead of answering from a cache.
    P<IThreadManager> fresh = make<win32::CThreadManager>();
    // Computed instead of assumed true, since the runner may execute this test on another thread.
    bool onLoadingThread = GetCurrentThreadId() == g_loadingThreadId;
    EXPECT_EQ(fresh->isMainThread(), onLoadingThread);
    EXPECT_EQ(getGlobalInstance<IThreadManager>()->isMainThread(), onLoadingThread);
}

TEST(CThreadManagerTest, ThreadsStartedLaterAreNotTheMainThread) {
    P<CAsker> started = make<CAsker>();
    createThread(TMemberCallback(started.get(), &CAsker::ask, true))->join(0);
    EXPECT_FALSE(started->isMain);

    P<CAsker> host = make<CAsker>();
    // A thread that createThread did not make must be told apart from the main thread as well.
    std::thread hostThread([&] { host->ask(); });
    hostThread.join();
    EXPECT_FALSE(host->isMain);
}
