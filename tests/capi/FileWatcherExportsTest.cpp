// The file-watcher exports as a host sees them through kivo.dll: the failure
// value of each, the host's callbacks hearing changes in a scratch folder
// on C:, and listener and watcher handles that go while events arrive.
// Wine's file calls raise no shell notification, so each test raises its
// own with SHChangeNotify and pumps the thread that owns the watcher's window.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"
#include "kivo/win32/ThreadWindows.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kivo::test;

namespace {

using Notes = std::vector<std::wstring>;

// What the host's callbacks heard. The callbacks take no context, so each
// listener of a test is a pair of functions of its own.
struct Heard {
    std::mutex mutex;
    Notes notes;
    std::vector<DWORD> threads;
    std::atomic<int> inCall{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> callsAfterRelease{0};
    std::atomic<bool> released{false};
    DWORD pauseMs = 0;

    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        notes.clear();
        threads.clear();
        overlapped = false;
        callsAfterRelease = 0;
        released = false;
        pauseMs = 0;
    }
    void note(const std::wstring& entry) {
        if (released)
            ++callsAfterRelease;
        if (++inCall > 1)
            overlapped = true;
        if (pauseMs)
            Sleep(pauseMs);
        {
            std::lock_guard<std::mutex> lock(mutex);
            notes.push_back(entry);
            threads.push_back(GetCurrentThreadId());
        }
        --inCall;
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return notes.size();
    }
    Notes all() {
        std::lock_guard<std::mutex> lock(mutex);
        return notes;
    }
};

Heard& first() {
    static Heard heard;
    return heard;
}
Heard& second() {
    static Heard heard;
    return heard;
}

void KIVO_CALL firstEvent(const wchar_t* uri, int kind) {
    first().note(std::to_wstring(kind) + L" " + uri);
}
void KIVO_CALL firstRenamed(const wchar_t* oldUri, const wchar_t* newUri) {
    first().note(std::wstring(L"renamed ") + oldUri + L" " + newUri);
}
void KIVO_CALL secondEvent(const wchar_t* uri, int kind) {
    second().note(L"second " + std::to_wstring(kind) + L" " + uri);
}
void KIVO_CALL secondRenamed(const wchar_t* oldUri, const wchar_t* newUri) {
    second().note(std::wstring(L"second renamed ") + oldUri + L" " + newUri);
}

std::wstring uriOf(const std::wstring& path) {
    return takeText(KIVO_NativePathToUri(path.c_str()));
}

// Dispatches this thread's messages until done answers true or the time is up.
template <class Done>
bool pumpUntil(Done done, DWORD limitMs = 10000) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (done())
            return true;
        if (GetTickCount() - start > limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void raise(LONG event, const std::wstring& path) {
    SHChangeNotify(event, SHCNF_PATHW | SHCNF_FLUSH, path.c_str(), nullptr);
}

// The shell's item-id list of a path as it is now. Notifications of items
// that have gone carry one taken before: from a path, Wine makes a vanished
// file a folder.
class ShellItem {
public:
    explicit ShellItem(const std::wstring& path) : m_list(ILCreateFromPathW(path.c_str())) {}
    ~ShellItem() { ILFree(m_list); }
    ShellItem(const ShellItem&) = delete;
    ShellItem& operator=(const ShellItem&) = delete;
    LPITEMIDLIST get() const { return m_list; }

private:
    LPITEMIDLIST m_list;
};

void raise(LONG event, const ShellItem& item, const ShellItem* newItem = nullptr) {
    SHChangeNotify(event, SHCNF_IDLIST | SHCNF_FLUSH, item.get(), newItem ? newItem->get() : nullptr);
}

// Leaves a last error, so that a test sees the next export clear it.
void leaveALastError() {
    KIVO_IBase_Release(KIVO_FileSystemManagerGetFileObject(L"nosuch:/x"));
}

class FileWatcherExports : public ::testing::Test {
protected:
    FileWatcherExports() : folderUri(uriOf(scratch.path() + L"\\")) {
        first().reset();
        second().reset();
    }

    // A watcher of the scratch folder with the first pair as its listener.
    KIVO_HANDLE watchScratch() {
        KIVO_HANDLE watcher = KIVO_FileWatcherCreateWithUriWin32(folderUri.c_str(), 1);
        EXPECT_NE(watcher, nullptr);
        return watcher;
    }

    ScratchFolder scratch;
    std::wstring folderUri;
};

TEST_F(FileWatcherExports, EachExportGivesItsFailureValue) {
    Handle watcher(KIVO_FileWatcherCreateWin32());
    ASSERT_NE(watcher.get(), nullptr);
    Handle text(KIVO_IURI_CreateUri());
    Handle listener(KIVO_FileWatcherAddListener(watcher.get(), firstEvent, firstRenamed));
    ASSERT_NE(listener.get(), nullptr);

    struct Case {
        const char* call;
        long long result;
        long long expected;
    } cases[] = {
        {"CreateWithUri NULL", (long long)(intptr_t)Handle(KIVO_FileWatcherCreateWithUriWin32(nullptr, 1)).get(), 0},
        {"AddUri NULL watcher", KIVO_FileWatcherAddUri(nullptr, folderUri.c_str(), 1), 0},
        {"AddUri another kind", KIVO_FileWatcherAddUri(text.get(), folderUri.c_str(), 1), 0},
        {"AddUri NULL text", KIVO_FileWatcherAddUri(watcher.get(), nullptr, 1), 0},
        {"AddListener NULL event", (long long)(intptr_t)KIVO_FileWatcherAddListener(watcher.get(), nullptr, firstRenamed), 0},
        {"AddListener NULL rename", (long long)(intptr_t)KIVO_FileWatcherAddListener(watcher.get(), firstEvent, nullptr), 0},
        {"AddListener NULL watcher", (long long)(intptr_t)KIVO_FileWatcherAddListener(nullptr, firstEvent, firstRenamed), 0},
        {"RemoveListener NULL watcher", KIVO_FileWatcherRemoveListener(nullptr, listener.get()), 0},
        {"RemoveListener no listener", KIVO_FileWatcherRemoveListener(watcher.get(), watcher.get()), 0},
        {"RemoveListener", KIVO_FileWatcherRemoveListener(watcher.get(), listener.get()), 1},
        {"RemoveListener again", KIVO_FileWatcherRemoveListener(watcher.get(), listener.get()), 1},
        {"Clear NULL", KIVO_FileWatcherClear(nullptr), 0},
        {"Clear another kind", KIVO_FileWatcherClear(text.get()), 0},
        {"Clear", KIVO_FileWatcherClear(watcher.get()), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.call;

    // None of them is a failure the host has to read about.
    for (auto call : {+[](KIVO_HANDLE w) { return KIVO_FileWatcherAddListener(w, nullptr, firstRenamed) == nullptr; },
                      +[](KIVO_HANDLE w) { return KIVO_FileWatcherAddListener(w, firstEvent, nullptr) == nullptr; },
                      +[](KIVO_HANDLE) { return KIVO_FileWatcherClear(nullptr) == 0; }}) {
        leaveALastError();
        EXPECT_TRUE(call(watcher.get()));
        EXPECT_TRUE(hasNoLastError());
    }
}

TEST_F(FileWatcherExports, UrisThatAreIgnoredStillAddWithoutAFailure) {
    Handle watcher(KIVO_FileWatcherCreateWin32());
    const wchar_t* ignored[] = {L"", L"sub/", L"http://example.com/folder/", L"file:///C:/windows"};
    for (const wchar_t* uri : ignored) {
        leaveALastError();
        EXPECT_EQ(KIVO_FileWatcherAddUri(watcher.get(), uri, 1), 1) << uri;
        EXPECT_TRUE(hasNoLastError()) << uri;
    }
    Handle alsoIgnored(KIVO_FileWatcherCreateWithUriWin32(L"file:///C:/windows", 1));
    EXPECT_NE(alsoIgnored.get(), nullptr);
}

TEST_F(FileWatcherExports, AFolderTheShellCannotParseGivesNoWatcherAndItsError) {
    std::wstring missing = uriOf(scratch.file(L"missing") + L"\\");
    EXPECT_EQ(KIVO_FileWatcherCreateWithUriWin32(missing.c_str(), 1), nullptr);
    LastError error;
    ASSERT_FALSE(error.message.isNull());
    EXPECT_EQ(error.message.str().rfind(L"Error obtaining ITEMIDLIST from path or name:", 0), 0u)
        << error.message.str();

    Handle watcher(KIVO_FileWatcherCreateWin32());
    EXPECT_EQ(KIVO_FileWatcherAddUri(watcher.get(), missing.c_str(), 1), 0);
    EXPECT_FALSE(hasNoLastError());
}

TEST_F(FileWatcherExports, ChangesReachTheHostAsTheirKindsOnTheWorkerOneAtATime) {
    Handle watcher(watchScratch());
    Handle listener(KIVO_FileWatcherAddListener(watcher.get(), firstEvent, firstRenamed));
    first().pauseMs = 2;
    std::wstring file = scratch.write(L"a.txt", {1});
    std::wstring folder = scratch.file(L"sub");
    raise(SHCNE_CREATE, file);
    raise(SHCNE_ATTRIBUTES, file);
    raise(SHCNE_UPDATEITEM, file);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    raise(SHCNE_MKDIR, folder);
    raise(SHCNE_UPDATEDIR, folder);
    // Items that still exist when the worker reads them.
    ASSERT_TRUE(pumpUntil([] { return first().count() >= 3; }));
    ShellItem goneFolder(folder), goneFile(file);
    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    raise(SHCNE_RMDIR, goneFolder);
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    raise(SHCNE_DELETE, goneFile);

    Notes expected = {L"1 " + uriOf(file), L"3 " + uriOf(file), L"1 " + uriOf(folder + L"\\"),
                      L"2 " + uriOf(folder + L"\\"), L"2 " + uriOf(file)};
    ASSERT_TRUE(pumpUntil([] { return first().count() >= 5; }));
    // Nothing more is on its way: the two updates called nobody.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(first().all(), expected);
    EXPECT_FALSE(first().overlapped);
    for (DWORD thread : first().threads)
        EXPECT_NE(thread, GetCurrentThreadId());
}

TEST_F(FileWatcherExports, ARenameIsTheEventOfTheOldNameThenTheRenameCallbackLastListenerFirst) {
    Handle watcher(watchScratch());
    Handle earlier(KIVO_FileWatcherAddListener(watcher.get(), firstEvent, firstRenamed));
    Handle later(KIVO_FileWatcherAddListener(watcher.get(), secondEvent, secondRenamed));
    std::wstring file = scratch.write(L"old.txt", {1});
    std::wstring folder = scratch.file(L"old");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ShellItem oldFileItem(file), oldFolderItem(folder);
    ASSERT_TRUE(MoveFileW(file.c_str(), scratch.file(L"new.txt").c_str()));
    ShellItem newFileItem(scratch.file(L"new.txt"));
    raise(SHCNE_RENAMEITEM, oldFileItem, &newFileItem);
    ASSERT_TRUE(MoveFileW(folder.c_str(), scratch.file(L"new").c_str()));
    ShellItem newFolderItem(scratch.file(L"new"));
    raise(SHCNE_RENAMEFOLDER, oldFolderItem, &newFolderItem);

    ASSERT_TRUE(pumpUntil([] { return first().count() >= 4; }));
    std::wstring oldFile = uriOf(file), newFile = uriOf(scratch.file(L"new.txt"));
    std::wstring oldFolder = uriOf(folder + L"\\"), newFolder = uriOf(scratch.file(L"new\\"));
    EXPECT_EQ(first().all(), (Notes{L"4 " + oldFile, L"renamed " + oldFile + L" " + newFile, L"4 " + oldFolder,
                                    L"renamed " + oldFolder + L" " + newFolder}));
    EXPECT_EQ(oldFolder.back(), L'/');
    EXPECT_EQ(newFolder.back(), L'/');
    // The later listener heard each call before the earlier one.
    EXPECT_EQ(second().all().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(second().all()[i], L"second " + first().all()[i]);
}

TEST_F(FileWatcherExports, AFolderAddedTwiceReportsTwice) {
    Handle watcher(watchScratch());
    EXPECT_EQ(KIVO_FileWatcherAddUri(watcher.get(), folderUri.c_str(), 1), 1);
    Handle listener(KIVO_FileWatcherAddListener(watcher.get(), firstEvent, firstRenamed));
    std::wstring file = scratch.write(L"a.txt", {1});
    raise(SHCNE_CREATE, file);
    ASSERT_TRUE(pumpUntil([] { return first().count() >= 2; }));
    EXPECT_EQ(first().all(), (Notes{L"1 " + uriOf(file), L"1 " + uriOf(file)}));
}

TEST_F(FileWatcherExports, AfterClearAddingTheFolderAgainWatchesWithTheSameListeners) {
    Handle watcher(watchScratch());
    Handle listener(KIVO_FileWatcherAddListener(watcher.get(), firstEvent, firstRenamed));
    EXPECT_EQ(KIVO_FileWatcherClear(watcher.get()), 1);
    std::wstring file = scratch.write(L"a.txt", {1});
    raise(SHCNE_CREATE, file);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(first().count(), 0u);

    EXPECT_EQ(KIVO_FileWatcherAddUri(watcher.get(), folderUri.c_str(), 1), 1);
    raise(SHCNE_ATTRIBUTES, file);
    ASSERT_TRUE(pumpUntil([] { return first().count() >= 1; }));
    EXPECT_EQ(first().all(), Notes{L"3 " + uriOf(file)});
}

TEST_F(FileWatcherExports, AListenerHandleReleasedWhileEventsArriveIsCalledNoMore) {
    Handle watcher(watchScratch());
    // The first pair counts every event; the second goes while they arrive.
    Handle counting(KIVO_FileWatcherAddListener(watcher.get(), firstEvent, firstRenamed));
    KIVO_HANDLE going = KIVO_FileWatcherAddListener(watcher.get(), secondEvent, secondRenamed);
    second().pauseMs = 1;
    std::wstring file = scratch.write(L"a.txt", {1});
    const size_t events = 60;
    for (size_t i = 0; i < events; ++i) {
        raise(SHCNE_ATTRIBUTES, file);
        pumpUntil([] { return true; });
        if (i == events / 2) {
            ASSERT_TRUE(pumpUntil([] { return second().count() > 0; }));
            KIVO_IBase_Release(going);
            second().released = true;
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return first().count() >= events; }, 30000));
    EXPECT_LT(second().count(), events);
    // A call under way when the release began ended before it returned.
    EXPECT_EQ(second().callsAfterRelease.load(), 0);
}

// Listeners that come and go on a host thread while events flow. The
// callbacks take no context, so each of four pairs stands for the listener
// of every fourth round: a late call of one round still counts while the
// next three run.
struct Comings {
    std::atomic<bool> withdrawn{true};
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};

    void note() {
        if (withdrawn)
            ++lateCalls;
        ++calls;
    }
};

constexpr int kComingPairs = 4;
Comings g_comings[kComingPairs];
std::atomic<size_t> g_eventsTold{0};

template <int N>
void KIVO_CALL comingEvent(const wchar_t*, int) {
    g_comings[N].note();
}
template <int N>
void KIVO_CALL comingRenamed(const wchar_t*, const wchar_t*) {
    g_comings[N].note();
}
void KIVO_CALL countingEvent(const wchar_t*, int) {
    ++g_eventsTold;
}
void KIVO_CALL countingRenamed(const wchar_t*, const wchar_t*) {}

struct CallbackPair {
    KIVO_FILE_EVENT_CALLBACK event;
    KIVO_FILE_RENAMED_CALLBACK renamed;
};
const CallbackPair kComingCallbacks[kComingPairs] = {{comingEvent<0>, comingRenamed<0>},
                                                     {comingEvent<1>, comingRenamed<1>},
                                                     {comingEvent<2>, comingRenamed<2>},
                                                     {comingEvent<3>, comingRenamed<3>}};

// A host frees a callback's context once the removal or the release has
// returned: a call after that is a use after free in the host.
TEST_F(FileWatcherExports, ListenersRemovedOrReleasedWhileEventsFlowAreNeverCalledAfterwards) {
    for (Comings& comings : g_comings) {
        comings.withdrawn = true;
        comings.calls = 0;
        comings.lateCalls = 0;
    }
    g_eventsTold = 0;
    Handle watcher(watchScratch());
    Handle counting(KIVO_FileWatcherAddListener(watcher.get(), countingEvent, countingRenamed));
    std::wstring file = scratch.write(L"a.txt", {1});

    std::atomic<bool> done{false};
    int rounds = 0;
    std::thread host([&] {
        std::mt19937 random(7);
        for (; !done; ++rounds) {
            const int pair = rounds % kComingPairs;
            g_comings[pair].withdrawn = false;
            KIVO_HANDLE listener =
                KIVO_FileWatcherAddListener(watcher.get(), kComingCallbacks[pair].event, kComingCallbacks[pair].renamed);
            Sleep(random() % 3);
            // Every other four rounds remove first; the others only release.
            if ((rounds / kComingPairs) % 2 == 0) {
                KIVO_FileWatcherRemoveListener(watcher.get(), listener);
                g_comings[pair].withdrawn = true;
                KIVO_IBase_Release(listener);
            } else {
                KIVO_IBase_Release(listener);
                g_comings[pair].withdrawn = true;
            }
        }
    });
    // Events for 20 s, a few of them queued ahead of the worker at any time
    // (and one more now and then, should the shell drop one).
    size_t raised = 0;
    const DWORD start = GetTickCount();
    DWORD lastRaised = start;
    while (GetTickCount() - start < 20000) {
        if (raised < g_eventsTold + 4 || GetTickCount() - lastRaised > 200) {
            raise(SHCNE_ATTRIBUTES, file);
            ++raised;
            lastRaised = GetTickCount();
        }
        pumpUntil([] { return true; });
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    done = true;
    host.join();

    int calls = 0;
    int lateCalls = 0;
    for (const Comings& comings : g_comings) {
        calls += comings.calls;
        lateCalls += comings.lateCalls;
    }
    EXPECT_EQ(lateCalls, 0) << rounds << " rounds, " << g_eventsTold << " events, " << calls << " calls";
    EXPECT_GT(calls, 0) << rounds << " rounds, " << g_eventsTold << " events";
}

// A listener that withdraws itself from inside its own call.
KIVO_HANDLE g_withdrawingWatcher = nullptr;
KIVO_HANDLE g_withdrawingListener = nullptr;
bool g_withdrawByRemoval = false;
std::atomic<int> g_withdrawingCalls{0};
std::atomic<bool> g_withdrawalReturned{false};

void KIVO_CALL withdrawingEvent(const wchar_t*, int) {
    if (++g_withdrawingCalls > 1)
        return;
    if (g_withdrawByRemoval)
        KIVO_FileWatcherRemoveListener(g_withdrawingWatcher, g_withdrawingListener);
    else
        KIVO_IBase_Release(g_withdrawingListener);
    g_withdrawalReturned = true;
}
void KIVO_CALL withdrawingRenamed(const wchar_t*, const wchar_t*) {}

TEST_F(FileWatcherExports, AListenerRemovedOrReleasedInsideItsOwnCallGoesOnAndIsCalledNoMore) {
    std::wstring file = scratch.write(L"a.txt", {1});
    for (bool byRemoval : {true, false}) {
        g_eventsTold = 0;
        g_withdrawingCalls = 0;
        g_withdrawalReturned = false;
        g_withdrawByRemoval = byRemoval;
        Handle watcher(watchScratch());
        Handle counting(KIVO_FileWatcherAddListener(watcher.get(), countingEvent, countingRenamed));
        g_withdrawingWatcher = watcher.get();
        g_withdrawingListener = KIVO_FileWatcherAddListener(watcher.get(), withdrawingEvent, withdrawingRenamed);
        ASSERT_NE(g_withdrawingListener, nullptr);

        raise(SHCNE_ATTRIBUTES, file);
        if (!pumpUntil([] { return g_withdrawalReturned.load(); }, 30000)) {
            // The worker waits for itself; its watcher could never be released.
            ADD_FAILURE() << (byRemoval ? "the removal" : "the release") << " inside the call never returned";
            std::fflush(stdout);
            std::_Exit(1);
        }
        raise(SHCNE_ATTRIBUTES, file);
        ASSERT_TRUE(pumpUntil([] { return g_eventsTold >= 2; })) << byRemoval;
        EXPECT_EQ(g_withdrawingCalls, 1) << byRemoval;
        if (byRemoval)
            KIVO_IBase_Release(g_withdrawingListener);
    }
}

TEST_F(FileWatcherExports, ReleasingTheLastWatcherHandleEndsItsWorker) {
    KIVO_HANDLE watcher = watchScratch();
    Handle listener(KIVO_FileWatcherAddListener(watcher, firstEvent, firstRenamed));
    raise(SHCNE_CREATE, scratch.write(L"a.txt", {1}));
    ASSERT_TRUE(pumpUntil([] { return first().count() >= 1; }));
    HANDLE worker = OpenThread(SYNCHRONIZE, FALSE, first().threads.front());
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(WaitForSingleObject(worker, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    KIVO_IBase_Release(watcher);
    EXPECT_EQ(WaitForSingleObject(worker, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(worker);
    // The listener handle outlives its watcher and still goes as any handle.
}

// What waits in this thread's queue, dispatched; and a first watcher made
// and released here, so that what the library makes once is there already.
int settledWindowCount(const std::wstring& folderUri) {
    KIVO_IBase_Release(KIVO_FileWatcherCreateWithUriWin32(folderUri.c_str(), 1));
    pumpUntil([] { return true; });
    return libraryWindowCount();
}

TEST_F(FileWatcherExports, WatchersReleasedOnAnotherThreadLeaveNoWindowOnceTheirThreadPumps) {
    const int before = settledWindowCount(folderUri);
    for (int i = 0; i < 1000; ++i) {
        KIVO_HANDLE watcher = KIVO_FileWatcherCreateWithUriWin32(folderUri.c_str(), 1);
        ASSERT_NE(watcher, nullptr);
        std::thread([watcher] { KIVO_IBase_Release(watcher); }).join();
    }
    pumpUntil([] { return true; });
    EXPECT_EQ(libraryWindowCount(), before);
}

TEST_F(FileWatcherExports, WatchersReleasedWhileTheirWindowsDispatchLeaveNoWindowBehind) {
    const int before = settledWindowCount(folderUri);
    for (int round = 0; round < 10; ++round) {
        std::vector<KIVO_HANDLE> watchers;
        for (int i = 0; i < 200; ++i) {
            watchers.push_back(KIVO_FileWatcherCreateWithUriWin32(folderUri.c_str(), 1));
            ASSERT_NE(watchers.back(), nullptr);
        }
        std::vector<HWND> windows = libraryWindowsOf(GetCurrentThreadId());
        std::atomic<bool> released(false);
        std::thread releaser([&watchers, &released] {
            for (KIVO_HANDLE watcher : watchers)
                KIVO_IBase_Release(watcher);
            released = true;
        });
        // The watchers' own message, without a notification: it reaches them
        // and asks nothing of the shell.
        while (!released) {
            for (HWND window : windows)
                SendMessageW(window, 0x1402, 0, 0);
            pumpUntil([] { return true; });
        }
        releaser.join();
        pumpUntil([] { return true; });
        ASSERT_EQ(libraryWindowCount(), before) << "round " << round;
    }
}

} // namespace
