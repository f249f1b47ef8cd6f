// The host's volume listener and its handle: the callbacks get the volume's
// root URI text, the handle's end withdraws the listener from the global
// manager however the handle goes, and callbacks cleared on one thread are
// never called through null on another. Events come from a fake file system
// registered with the global manager, as a file system tells them.
#include "capi/CFileSystemVolumeListener.h"
#include "capi/CFileSystemVolumeListenerHandle.h"

#include "kivo/CFakeFileSystem.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IFileSystemManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using namespace kivo::capi;
using kivotest::CFakeFileSystem;

namespace {

// The host's callbacks carry no context: what they hear goes to globals.
std::mutex heardLock;
std::vector<std::wstring> heard;
std::atomic<int> addedCalls{0};

void KIVO_CALL onAdded(const wchar_t* root) {
    std::lock_guard<std::mutex> lock(heardLock);
    heard.push_back(L"added " + std::wstring(root));
}

void KIVO_CALL onRemoved(const wchar_t* root) {
    std::lock_guard<std::mutex> lock(heardLock);
    heard.push_back(L"removed " + std::wstring(root));
}

void KIVO_CALL countAdded(const wchar_t*) {
    ++addedCalls;
}

std::vector<std::wstring> takeHeard() {
    std::lock_guard<std::mutex> lock(heardLock);
    std::vector<std::wstring> all;
    all.swap(heard);
    return all;
}

using Texts = std::vector<std::wstring>;

class CFileSystemVolumeListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGlobalObjFactory::getFactory().cleanup();
        takeHeard();
        root = CURI::create(String(L"dev:/D\u00e9vice/"));
    }
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    // A fake device file system in the global manager, telling its events.
    P<CFakeFileSystem> joinManager() {
        P<CFakeFileSystem> device = make<CFakeFileSystem>(L"dev");
        getGlobalInstance<IFileSystemManager>()->addFileSystem(device.get());
        return device;
    }
    IFileSystemVolumeListener* managerAsListener() {
        return cast<IFileSystemVolumeListener>(getGlobalInstance<IFileSystemManager>().get());
    }

    P<IURI> root;
};

TEST_F(CFileSystemVolumeListenerTest, TellsEachCallbackTheRootURIText) {
    P<CFileSystemVolumeListener> listener = CFileSystemVolumeListener::create(onAdded, onRemoved);
    listener->onVolumeAdded(nullptr, root.get());
    listener->onVolumeRemoved(nullptr, root.get());
    EXPECT_EQ(takeHeard(), (Texts{L"added dev:/D\u00e9vice/", L"removed dev:/D\u00e9vice/"}));

    P<CFileSystemVolumeListener> silent = CFileSystemVolumeListener::create(nullptr, nullptr);
    silent->onVolumeAdded(nullptr, root.get());
    silent->onVolumeRemoved(nullptr, root.get());
    listener->clearCallbacks();
    listener->onVolumeAdded(nullptr, root.get());
    EXPECT_EQ(takeHeard(), Texts{});
}

TEST_F(CFileSystemVolumeListenerTest, EventsOfAFileSystemReachTheHostThroughTheManager) {
    P<CFakeFileSystem> device = joinManager();
    CFileSystemVolumeListenerHandle* handle = CFileSystemVolumeListenerHandle::create(onAdded, onRemoved);
    device->tellVolumeAdded(root.get());
    device->tellVolumeRemoved(root.get());
    EXPECT_EQ(takeHeard(), (Texts{L"added dev:/D\u00e9vice/", L"removed dev:/D\u00e9vice/"}));

    handle->withdraw();
    handle->destroy();
    device->tellVolumeAdded(root.get());
    EXPECT_EQ(takeHeard(), Texts{});
    EXPECT_EQ(device->entriesOf(managerAsListener()), 0);
}

// What KIVO_IBase_Release does: the handle destroyed without the removal
// export. The manager must hold nothing that points to the listener then.
TEST_F(CFileSystemVolumeListenerTest, AHandleReleasedWithoutRemovalWithdrawsItsListener) {
    P<CFakeFileSystem> device = joinManager();
    IInstanceWrapper* handle = CFileSystemVolumeListenerHandle::create(onAdded, onRemoved);
    CFileSystemVolumeListenerHandle* other = CFileSystemVolumeListenerHandle::create(onAdded, nullptr);
    handle->destroy();

    device->tellVolumeAdded(root.get());
    device->tellVolumeRemoved(root.get());
    EXPECT_EQ(takeHeard(), Texts{L"added dev:/D\u00e9vice/"});

    other->destroy();
    device->tellVolumeAdded(root.get());
    EXPECT_EQ(takeHeard(), Texts{});
    EXPECT_EQ(device->entriesOf(managerAsListener()), 0);
}

// The registry's manager goes with the listener still in it: the handle
// stays and its end finds nothing to withdraw from the new manager.
TEST_F(CFileSystemVolumeListenerTest, AHandleOutlivesTheManagerItJoined) {
    CFileSystemVolumeListenerHandle* handle = CFileSystemVolumeListenerHandle::create(onAdded, onRemoved);
    CGlobalObjFactory::getFactory().cleanup();
    P<CFakeFileSystem> device = joinManager();
    device->tellVolumeAdded(root.get());
    EXPECT_EQ(takeHeard(), Texts{});

    handle->withdraw();
    handle->destroy();
}

TEST_F(CFileSystemVolumeListenerTest, CallbacksClearedWhileEventsRunAreNeverCalledThroughNull) {
    for (int round = 0; round < 20; ++round) {
        addedCalls = 0;
        P<CFileSystemVolumeListener> listener = CFileSystemVolumeListener::create(countAdded, countAdded);
        std::atomic<bool> stop{false};
        std::thread events([&] {
            while (!stop)
                listener->onVolumeAdded(nullptr, root.get());
        });
        while (addedCalls == 0)
            std::this_thread::yield();
        listener->clearCallbacks();
        stop = true;
        events.join();

        int calls = addedCalls;
        listener->onVolumeAdded(nullptr, root.get());
        listener->onVolumeRemoved(nullptr, root.get());
        EXPECT_EQ(addedCalls, calls);
    }
}

} // namespace
