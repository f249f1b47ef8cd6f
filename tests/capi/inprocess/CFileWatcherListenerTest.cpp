// The host's file-watcher listener: the callbacks get the URI texts
// and the kind unchanged, and once the listener is removed through the
// export or its handle is released, a call that still reaches it (from a
// snapshot the worker took before) calls the host no more. A watcher of the
// tests' own records the listeners the exports add.
#include "capi/CFileWatcherListener.h"

#include "capi/GuardedFrame.h"
#include "kivo/CObject.h"
#include "kivo/CURI.h"
#include "kivo/IFileWatcher.h"
#include "kivo/IFileWatcherListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::capi;

namespace {

std::vector<std::wstring> heard;

void KIVO_CALL onEvent(const wchar_t* uri, int kind) {
    heard.push_back(std::to_wstring(kind) + L" " + uri);
}

void KIVO_CALL onRenamed(const wchar_t* oldUri, const wchar_t* newUri) {
    heard.push_back(std::wstring(L"renamed ") + oldUri + L" " + newUri);
}

// Keeps every listener it is given, owned, and never lets one go, as a
// worker's snapshot would while it is being told.
struct KeepingWatcher : CObject, virtual IFileWatcher {
    void addUri(const IURI*, bool) override {}
    void addListener(IFileWatcherListener* listener) override { kept.push_back(P<IFileWatcherListener>(listener)); }
    void addOwnedListener(IFileWatcherListener* listener) override { addListener(listener); }
    bool removeListener(IFileWatcherListener* listener) override {
        for (const P<IFileWatcherListener>& entry : kept) {
            if (entry.get() == listener)
                return true;
        }
        return false;
    }
    void clear() override {}

    std::vector<P<IFileWatcherListener>> kept;
};

void tellEvents(IFileWatcherListener* listener) {
    P<IURI> old = CURI::create(String(L"file:///C:/My%20Files/%C3%BC.txt"));
    P<IURI> renamed = CURI::create(String(L"file:///C:/My%20Files/new/"));
    listener->onFileEvent(old.get(), 4);
    listener->onFileRenamed(old.get(), renamed.get());
}

class CFileWatcherListenerTest : public ::testing::Test {
protected:
    CFileWatcherListenerTest() : watcher(make<KeepingWatcher>()), watcherHandle(toHandle(watcher.get())) {
        heard.clear();
    }
    ~CFileWatcherListenerTest() override { KIVO_IBase_Release(watcherHandle); }

    P<KeepingWatcher> watcher;
    KIVO_HANDLE watcherHandle;
};

TEST_F(CFileWatcherListenerTest, CallbacksGetTheUriTextsAndTheKind) {
    P<CFileWatcherListener> listener = CFileWatcherListener::create(onEvent, onRenamed);
    tellEvents(listener.get());
    EXPECT_EQ(heard, (std::vector<std::wstring>{
                         L"4 file:///C:/My%20Files/\u00FC.txt",
                         L"renamed file:///C:/My%20Files/\u00FC.txt file:///C:/My%20Files/new/",
                     }));
}

TEST_F(CFileWatcherListenerTest, AListenerRemovedOrReleasedCallsTheHostNoMore) {
    KIVO_HANDLE removed = KIVO_FileWatcherAddListener(watcherHandle, onEvent, onRenamed);
    KIVO_HANDLE released = KIVO_FileWatcherAddListener(watcherHandle, onEvent, onRenamed);
    ASSERT_EQ(watcher->kept.size(), 2u);
    EXPECT_EQ(KIVO_FileWatcherRemoveListener(watcherHandle, removed), 1);
    KIVO_IBase_Release(released);
    // The watcher still holds both, as a snapshot taken before would.
    for (const P<IFileWatcherListener>& listener : watcher->kept)
        tellEvents(listener.get());
    EXPECT_TRUE(heard.empty());
    KIVO_IBase_Release(removed);
}

TEST_F(CFileWatcherListenerTest, RemovingFromAnotherWatcherLeavesTheListenerCalling) {
    P<KeepingWatcher> other = make<KeepingWatcher>();
    KIVO_HANDLE otherHandle = toHandle(other.get());
    KIVO_HANDLE listener = KIVO_FileWatcherAddListener(watcherHandle, onEvent, onRenamed);
    EXPECT_EQ(KIVO_FileWatcherRemoveListener(otherHandle, listener), 1);
    tellEvents(watcher->kept.front().get());
    EXPECT_EQ(heard.size(), 2u);
    KIVO_IBase_Release(listener);
    KIVO_IBase_Release(otherHandle);
}

} // namespace
