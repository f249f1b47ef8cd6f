// The file watcher: which shell notifications become which listener calls,
// the registration it asks the shell for, listeners in order and on the
// worker thread, events that fail, and clear() and the watcher's end. Most
// cases hand the watcher's window the notification the shell would post; a
// few raise them through the real shell, which under Wine delivers only what
// the process itself raises with SHChangeNotify.
#include "kivo/win32/CFileWatcher.h"

#include "kivo/CError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IFileWatcherFactory.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/win32/BindToShellFolderFunction.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/ShellChangeNotifyFunctions.h"
#include "kivo/win32/ShellIdURI.h"

#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/MessagePump.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::wideText;
using kivo::win32::CFileSystem;
using kivo::win32::CFileWatcher;
using kivo::win32::CItemIDList;

namespace {

using Journal = std::vector<std::wstring>;

// Notes every call as "name kind uri" or "name renamed old new", from the
// worker thread, and lets the test wait for a number of notes.
struct RecordingListener : CObject, virtual IFileWatcherListener {
    // Tests set or read the fields directly from their own thread while the worker runs the
    // callbacks. The flags are therefore atomic, and the journal has its own mutex.
    explicit RecordingListener(std::wstring name) : name(std::move(name)) {}

    void onFileEvent(const IURI* item, int32_t kind) override {
        note(name + L" " + std::to_wstring(kind) + L" " + wideText(item->toString()));
    }
    void onFileRenamed(const IURI* oldItem, const IURI* newItem) override {
        note(name + L" renamed " + wideText(oldItem->toString()) + L" " + wideText(newItem->toString()));
    }
    void note(const std::wstring& entry) {
        // exchange disarms the flag as it reads it, so one arming fails one call. The throw comes
        // before the counter is raised and before anything is recorded: a failed call leaves no
        // note and cannot make a later call look overlapped.
        if (raise.exchange(false))
            throw CError(String("listener failed"));
        // inCall counts the threads that are inside note() on this listener. A second one entering
        // before the first has left sees 2, and overlapped then stays set for the test to read.
        if (++inCall > 1)
            overlapped = true;
        // The pause comes before the lock is taken, so it stretches the call without holding up a
        // test that is reading the journal.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            // Both vectors grow under one lock, so threads[i] is the thread that made journal[i].
            std::lock_guard<std::mutex> lock(mutex);
            journal.push_back(entry);
            threads.push_back(GetCurrentThreadId());
        }
        --inCall;
        // Notified after the mutex is released, so the woken test can take it at once. A test may
        // see the note while the callback is still returning, so a note alone does not prove that
        // this listener's call has ended.
        changed.notify_all();
    }
    // False when fewer than count notes came within the time-out.
    bool waitFor(size_t count, int limitMs = 10000) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate looks at the journal itself, so notes that came before the wait count and
        // a wake-up without enough notes goes back to waiting. More than count notes also
        // satisfies it, which is why the tests go on to compare the whole journal.
        return changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return journal.size() >= count; });
    }
    // Returns a copy, so the comparison runs without the lock while the worker may still be adding
    // notes.
    Journal notes() {
        std::lock_guard<std::mutex> lock(mutex);
        return journal;
    }

    std::wstring name;
    std::mutex mutex;
    std::condition_variable changed;
    Journal journal;
    std::vector<DWORD> threads;
    std::atomic<int> inCall{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> raise{false};
};

// Expected texts go through toUri as well, so the tests check which item is reported, not how a
// path is spelled as a URI. A path ending in a backslash gives the text of a folder.
std::wstring uriTextOf(const std::wstring& path) {
    return wideText(toUri(stringOf(path))->toString());
}

P<IURI> folderURI(const std::wstring& path) {
    return toUri(stringOf(path + L"\\"));
}

// The shell has to parse the path, so the item must exist at the time of the call. Tests create
// the file first, and take the list of an old name before they rename it.
P<CItemIDList> listOf(const std::wstring& path) {
    return CFileSystem::itemIDListFromPath(stringOf(path));
}

// What the shell posts without SHCNRF_NewDelivery: wParam points at the two
// absolute lists, lParam holds the event.
void notify(CFileWatcher& watcher, LONG event, const CItemIDList* item, const CItemIDList* newItem = nullptr) {
    // The array lives in this frame, and many callers pass lists that die at the end of their
    // statement. The watcher must therefore have taken what it needs by the time onMessage
    // returns, since the worker makes the listener calls later.
    LPCITEMIDLIST lists[2] = {item ? item->getIDList() : nullptr, newItem ? newItem->getIDList() : nullptr};
    // Calls the handler directly on the test's thread, so these cases need no message pump.
    watcher.onMessage(CFileWatcher::kNotificationMessage, reinterpret_cast<WPARAM>(lists), event);
}

// heard is the first listener added and listeners are called last added first, so heard is called
// last for each event. Once it has noted an event, the other listeners have had their turn, and
// many tests wait on heard alone for that reason.
class CFileWatcherTest : public ::testing::Test {
protected:
    CFileWatcherTest() : watcher(CFileWatcher::create()), heard(make<RecordingListener>(L"heard")) {
        watcher->addListener(heard.get());
    }
    ~CFileWatcherTest() override {
        // Runs before the members are destroyed and on the thread that made the window, as Windows
        // lets only that thread destroy it. The pointer is null after the test that ends the
        // watcher itself.
        if (watcher)
            watcher->clear();
    }

    void watchScratch(bool recursive = true) { watcher->addUri(folderURI(scratch.path()).get(), recursive); }

    // Declared first, so it is built before the other members and destroyed after them.
    test::ComApartment com;
    test::ScratchFolder scratch;
    P<CFileWatcher> watcher;
    P<RecordingListener> heard;
};

// Records what the watcher asks of the shell, and answers with ids of its own.
class RecordingShell {
public:
    struct Call {
        HWND window;
        int sources;
        LONG events;
        UINT message;
        int entryCount;
        std::vector<uint8_t> list;
        BOOL recursive;
    };

    // The replacements are plain function pointers without an object, so what they record lives in
    // statics. Those outlast a test, so they are reset here: the lists emptied and the ids started
    // at 7 again.
    RecordingShell() : m_saved(win32::shellChangeNotifyFunctions()) {
        calls().clear();
        deregistered().clear();
        nextId() = 7;
        win32::shellChangeNotifyFunctions() = {&record, &deregister};
    }
    // A test that registered something must call clear() while this object stands. Otherwise the
    // fixture's destructor would hand the made-up ids to the real shell.
    ~RecordingShell() { win32::shellChangeNotifyFunctions() = m_saved; }

    static std::vector<Call>& calls() {
        static std::vector<Call> all;
        return all;
    }
    static std::vector<ULONG>& deregistered() {
        static std::vector<ULONG> all;
        return all;
    }
    // 0 makes the shell refuse.
    static ULONG& nextId() {
        static ULONG id = 7;
        return id;
    }

private:
    // Looks at the first entry alone. The entry count is kept too, so the test can check that
    // there was just one.
    static ULONG WINAPI record(HWND window, int sources, LONG events, UINT message, int entryCount,
                               const SHChangeNotifyEntry* entries) {
        CItemIDList list(entries[0].pidl, true);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(entries[0].pidl);
        // The list is copied byte by byte, as the pointer is the caller's and need not be valid
        // once the call returns.
        calls().push_back({window, sources, events, message, entryCount,
                           std::vector<uint8_t>(bytes, bytes + list.getByteSize()), entries[0].fRecursive});
        ULONG id = nextId();
        // A refusal is lasting: 0 is not counted up, so later registrations are refused as well.
        // Otherwise the ids run 7, 8, 9 in the order of the calls.
        if (id != 0)
            ++nextId();
        return id;
    }
    static BOOL WINAPI deregister(ULONG id) {
        deregistered().push_back(id);
        return TRUE;
    }

    win32::ShellChangeNotifyFunctions m_saved;
};

// pathOf gives these bytes back to the shell as an item list, so the size has to take in the
// terminator that closes the list.
std::vector<uint8_t> bytesOf(const CItemIDList& list) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(list.getIDList());
    return std::vector<uint8_t>(bytes, bytes + list.getByteSize());
}

// The folder a list's bytes name. Two parses of one folder need not give the
// same bytes: the shell leaves padding in its items undefined.
std::wstring pathOf(const std::vector<uint8_t>& bytes) {
    wchar_t path[MAX_PATH] = L"";
    // The shell could not walk an empty buffer, so that is caught first. Two lists without a path
    // give the same text and would compare equal, so a test must first make sure that its expected
    // list has a path.
    if (bytes.empty() || !SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(bytes.data()), path))
        return L"(no path)";
    return path;
}

TEST_F(CFileWatcherTest, ShellEventsBecomeKindsAndTheRestCallNobody) {
    watchScratch();
    std::wstring file = scratch.write(L"a.txt", {1});
    P<CItemIDList> item = listOf(file);
    // The event is matched as a whole value once the interrupt bit is taken off. SHCNE_CREATE is
    // 0x2 and SHCNE_DELETE 0x4: 0x80000002 is still a creation, kind 1, while 0x6 matches neither
    // and calls nobody.
    struct Case {
        LONG event;
        int kind;  // 0: nobody is called
    } cases[] = {
        {SHCNE_CREATE, 1},     {SHCNE_MKDIR, 1},       {SHCNE_DELETE, 2},       {SHCNE_RMDIR, 2},
        {SHCNE_ATTRIBUTES, 3}, {SHCNE_RENAMEITEM, 4},  {SHCNE_RENAMEFOLDER, 4}, {SHCNE_UPDATEITEM, 0},
        {SHCNE_UPDATEDIR, 0},  {SHCNE_MEDIAINSERTED, 0}, {SHCNE_CREATE | SHCNE_DELETE, 0},
        // What the file system itself reports comes with the interrupt bit.
        {LONG(SHCNE_CREATE | SHCNE_INTERRUPT), 1}, {LONG(SHCNE_RENAMEITEM | SHCNE_INTERRUPT), 4},
        {LONG(SHCNE_UPDATEITEM | SHCNE_INTERRUPT), 0},
    };
    Journal expected;
    for (const Case& c : cases) {
        // No second list is passed, so the rename events here yield their kind 4 and no rename
        // call.
        notify(*watcher, c.event, item.get());
        if (c.kind)
            expected.push_back(L"heard " + std::to_wstring(c.kind) + L" " + uriTextOf(file));
    }
    // Events queue in order: once this one is heard, every earlier one was.
    notify(*watcher, SHCNE_CREATE, item.get());
    expected.push_back(L"heard 1 " + uriTextOf(file));
    // Nine of the cases call the listener and the closing event makes ten. A call wrongly made for
    // a kind 0 case would stand in the journal before the last note, so the comparison would show
    // it.
    ASSERT_TRUE(heard->waitFor(expected.size()));
    EXPECT_EQ(heard->notes(), expected);
}

TEST_F(CFileWatcherTest, ARenameIsAnEventOfTheOldNameThenTheRenameAndFoldersEndWithASlash) {
    watchScratch();
    std::wstring file = scratch.write(L"old.txt", {1});
    std::wstring folder = scratch.file(L"old");
    CreateDirectoryW(folder.c_str(), nullptr);
    // Both old names are parsed before the moves, since the shell could not find them afterwards.
    // The new names are parsed after the moves for the same reason.
    P<CItemIDList> oldFile = listOf(file);
    P<CItemIDList> oldFolder = listOf(folder);
    ASSERT_TRUE(MoveFileW(file.c_str(), scratch.file(L"new.txt").c_str()));
    ASSERT_TRUE(MoveFileW(folder.c_str(), scratch.file(L"new").c_str()));

    notify(*watcher, SHCNE_RENAMEITEM, oldFile.get(), listOf(scratch.file(L"new.txt")).get());
    // The old folder is gone from the disk by now, so looking there could not tell that it was
    // one. Its URI must end with a slash all the same.
    notify(*watcher, SHCNE_RENAMEFOLDER, oldFolder.get(), listOf(scratch.file(L"new")).get());
    // Two renames with two calls each, the event of the old name and then the rename itself.
    ASSERT_TRUE(heard->waitFor(4));
    EXPECT_EQ(heard->notes(), (Journal{
                                  L"heard 4 " + uriTextOf(file),
                                  L"heard renamed " + uriTextOf(file) + L" " + uriTextOf(scratch.file(L"new.txt")),
                                  L"heard 4 " + uriTextOf(folder + L"\\"),
                                  L"heard renamed " + uriTextOf(folder + L"\\") + L" " +
                                      uriTextOf(scratch.file(L"new\\")),
                              }));
}

TEST_F(CFileWatcherTest, NotificationsWithoutAnItemOrOfAnotherMessageCallNobody) {
    watchScratch();
    P<CItemIDList> item = listOf(scratch.write(L"a.txt", {1}));
    LPCITEMIDLIST lists[2] = {item->getIDList(), nullptr};
    // The lists are valid here and only the message number is off by one, so the number alone must
    // turn this away.
    watcher->onMessage(CFileWatcher::kNotificationMessage + 1, reinterpret_cast<WPARAM>(lists), SHCNE_CREATE);
    // A wParam of 0 means there is no array of lists to read, unlike the next call, where the
    // array is there but its first entry is null.
    watcher->onMessage(CFileWatcher::kNotificationMessage, 0, SHCNE_CREATE);
    notify(*watcher, SHCNE_CREATE, nullptr);
    // The shell root has no URI; a rename without its new name is only the event.
    CItemIDList root;
    notify(*watcher, SHCNE_DELETE, &root);
    notify(*watcher, SHCNE_RENAMEITEM, item.get(), nullptr);
    ASSERT_TRUE(heard->waitFor(1));
    // Serves as the end marker. Events are handled in order, so a note from any of the calls above
    // would stand before this one, and exactly two notes are expected.
    notify(*watcher, SHCNE_ATTRIBUTES, item.get());
    ASSERT_TRUE(heard->waitFor(2));
    EXPECT_EQ(heard->notes(), (Journal{L"heard 4 " + uriTextOf(scratch.file(L"a.txt")),
                                       L"heard 3 " + uriTextOf(scratch.file(L"a.txt"))}));
}

TEST_F(CFileWatcherTest, EveryListenerIsCalledOnOneWorkerThreadOneCallAtATime) {
    P<RecordingListener> second = make<RecordingListener>(L"second");
    P<RecordingListener> owned = make<RecordingListener>(L"owned");
    watcher->addListener(second.get());
    watcher->addOwnedListener(owned.get());
    watchScratch();
    std::wstring file = scratch.write(L"a.txt", {1});
    P<CItemIDList> item = listOf(file);
    for (int i = 0; i < 5; ++i)
        notify(*watcher, SHCNE_CREATE, item.get());
    // heard is called last for each event, so its fifth note means that the other two have their
    // five. That is why the sizes below are compared without further waiting.
    ASSERT_TRUE(heard->waitFor(5));

    for (RecordingListener* listener : {owned.get(), second.get(), heard.get()})
        EXPECT_EQ(listener->notes().size(), 5u);
    // Each note sleeps, so calls that overlapped would have been seen.
    for (RecordingListener* listener : {owned.get(), second.get(), heard.get()}) {
        EXPECT_FALSE(listener->overlapped);
        for (DWORD thread : listener->threads)
            EXPECT_NE(thread, GetCurrentThreadId());
    }
    // All on one worker thread.
    EXPECT_EQ(owned->threads.front(), heard->threads.back());

    // Removal finds the entry once, owned or frail.
    EXPECT_TRUE(watcher->removeListener(owned.get()));
    // The entry is gone after the first removal, so the second finds nothing and says so.
    EXPECT_FALSE(watcher->removeListener(owned.get()));
    EXPECT_TRUE(watcher->removeListener(second.get()));
}

TEST_F(CFileWatcherTest, CallsGoLastAddedFirstWithinEachEvent) {
    Journal shared;
    std::mutex sharedMutex;
    // The journal and its mutex are borrowed by reference and shared by both listeners, which
    // gives one common order of calls. They are declared before the listeners and so outlive them.
    struct Ordered : CObject, virtual IFileWatcherListener {
        Ordered(const wchar_t* name, Journal& journal, std::mutex& mutex) : name(name), journal(journal), mutex(mutex) {}
        void onFileEvent(const IURI*, int32_t kind) override { note(L" " + std::to_wstring(kind)); }
        void onFileRenamed(const IURI*, const IURI*) override { note(L" renamed"); }
        void note(const std::wstring& what) {
            std::lock_guard<std::mutex> lock(mutex);
            journal.push_back(name + what);
        }
        std::wstring name;
        Journal& journal;
        std::mutex& mutex;
    };
    P<Ordered> first = make<Ordered>(L"first", shared, sharedMutex);
    P<Ordered> last = make<Ordered>(L"last", shared, sharedMutex);
    watcher->addListener(first.get());
    watcher->addListener(last.get());
    watchScratch();
    std::wstring file = scratch.write(L"a.txt", {1});
    // The same item serves as old and new name: the rename call is made even when the two are
    // equal.
    notify(*watcher, SHCNE_RENAMEITEM, listOf(file).get(), listOf(file).get());
    // heard hears the event and the rename after the other two, so its second note means that the
    // shared journal is complete.
    ASSERT_TRUE(heard->waitFor(2));
    std::lock_guard<std::mutex> lock(sharedMutex);
    // The event goes round all listeners before the rename starts its own round. No listener gets
    // both in a row.
    EXPECT_EQ(shared, (Journal{L"last 4", L"first 4", L"last renamed", L"first renamed"}));
}

// The shell refuses to bind one folder, so the URI of an item in it cannot be made.
class UnbindableFolder {
public:
    // Puts a hook in place of the shell's binding function until the destructor restores the saved
    // one. The refused folder is held in a static, as the hook is a plain function pointer.
    explicit UnbindableFolder(const CItemIDList& folder) : m_saved(win32::bindToShellFolderFunction()) {
        refused() = bytesOf(folder);
        win32::bindToShellFolderFunction() = &bind;
    }
    ~UnbindableFolder() { win32::bindToShellFolderFunction() = m_saved; }

private:
    static std::vector<uint8_t>& refused() {
        static std::vector<uint8_t> bytes;
        return bytes;
    }
    static HRESULT bind(IShellFolder* desktop, LPCITEMIDLIST list, IShellFolder** folder) {
        if (bytesOf(CItemIDList(list, true)) == refused())
            return E_FAIL;
        // Folders other than the refused one bind through the desktop as usual, so the remaining
        // items of the test still get their URIs.
        return desktop->BindToObject(list, nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder));
    }

    win32::BindToShellFolderFunction m_saved;
};

TEST_F(CFileWatcherTest, AFailingListenerOrItemDropsThatEventAlone) {
    P<RecordingListener> failing = make<RecordingListener>(L"failing");
    watcher->addListener(failing.get());
    watchScratch();
    std::wstring file = scratch.write(L"a.txt", {1});
    P<CItemIDList> item = listOf(file);
    std::wstring refused = scratch.file(L"refused");
    CreateDirectoryW(refused.c_str(), nullptr);
    P<CItemIDList> unbindable = listOf(scratch.write(L"refused\\b.txt", {1}));
    UnbindableFolder shell(*listOf(refused));

    // The failing listener is called first and takes the event with it.
    failing->raise = true;
    notify(*watcher, SHCNE_CREATE, item.get());
    notify(*watcher, SHCNE_CREATE, unbindable.get());
    notify(*watcher, SHCNE_DELETE, item.get());
    // The third event is heard after the second was dealt with, so the refusal was still in place
    // when the worker needed that folder.
    ASSERT_TRUE(heard->waitFor(1));
    EXPECT_EQ(heard->notes(), Journal{L"heard 2 " + uriTextOf(file)});
    EXPECT_EQ(failing->notes(), Journal{L"failing 2 " + uriTextOf(file)});
}

TEST_F(CFileWatcherTest, ListenersComingAndGoingWhileEventsArriveAreSafe) {
    watchScratch();
    P<CItemIDList> item = listOf(scratch.write(L"a.txt", {1}));
    std::atomic<bool> done{false};
    // Three threads meet here: this one changes the listeners, the test's thread queues events,
    // and the worker walks the listeners. Both objects may be destroyed at the end of each turn,
    // so no call may reach them once their removal has returned.
    std::thread churn([&] {
        while (!done) {
            P<RecordingListener> frail = make<RecordingListener>(L"frail");
            P<RecordingListener> owned = make<RecordingListener>(L"owned");
            watcher->addListener(frail.get());
            watcher->addOwnedListener(owned.get());
            std::this_thread::yield();
            watcher->removeListener(frail.get());
            watcher->removeListener(owned.get());
        }
    });
    for (int i = 0; i < 200; ++i)
        notify(*watcher, SHCNE_CREATE, item.get());
    // The result is kept instead of asserted: an ASSERT would leave the test with churn still
    // joinable, and destroying such a thread ends the process. The longer limit allows for the
    // sleeps of the passing listeners on top of the 200 in heard.
    bool all = heard->waitFor(200, 30000);
    done = true;
    churn.join();
    EXPECT_TRUE(all);
}

// Has itself removed on another thread while its first call runs on the
// worker, and notes whether that removal returned meanwhile.
struct RemovedInItsCall : RecordingListener {
    explicit RemovedInItsCall(CFileWatcher* watcher) : RecordingListener(L"removed"), watcher(watcher) {}

    void onFileEvent(const IURI* item, int32_t kind) override {
        RecordingListener::onFileEvent(item, kind);
        // A later call must not start a second remover: assigning to a std::thread that is still
        // joinable ends the process.
        if (remover.joinable())
            return;
        remover = std::thread([this] {
            this->watcher->removeListener(this);
            // Set only after removeListener has come back, so seeing it true inside the callback
            // means the removal did not wait.
            removalReturned = true;
        });
        // Long enough for a removal that does not wait to have returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Taken at the end of the sleep. A plain bool will do, as the test reads it after joining
        // the remover, whose removal returns after this call has ended.
        returnedDuringTheCall = removalReturned.load();
    }

    CFileWatcher* watcher;
    std::thread remover;
    std::atomic<bool> removalReturned{false};
    bool returnedDuringTheCall = false;
};

TEST_F(CFileWatcherTest, ARemovalOnAnotherThreadReturnsOnlyOnceTheListenersCallHasEnded) {
    watchScratch();
    P<CItemIDList> item = listOf(scratch.write(L"a.txt", {1}));
    // heard keeps its notes over both rounds, so the number to wait for goes on from 1 to 2.
    size_t events = 0;
    for (bool owned : {false, true}) {
        P<RemovedInItsCall> listener = make<RemovedInItsCall>(watcher.get());
        if (owned)
            watcher->addOwnedListener(listener.get());
        else
            watcher->addListener(listener.get());
        notify(*watcher, SHCNE_CREATE, item.get());
        // The first listener hears each event last.
        ASSERT_TRUE(heard->waitFor(++events)) << owned;
        ASSERT_TRUE(listener->remover.joinable()) << owned;
        // Must come before the listener is released at the end of the round, since its std::thread
        // member may not be destroyed while joinable.
        listener->remover.join();
        EXPECT_FALSE(listener->returnedDuringTheCall) << owned;
        EXPECT_TRUE(listener->removalReturned) << owned;
        // The remover has already taken the entry out, so there is nothing left to find.
        EXPECT_FALSE(watcher->removeListener(listener.get())) << owned;
    }
}

// Removes another listener from inside its own call.
struct RemovingInItsCall : RecordingListener {
    RemovingInItsCall(CFileWatcher* watcher, IFileWatcherListener* removed)
        : RecordingListener(L"removing"), watcher(watcher), removed(removed) {}

    void onFileEvent(const IURI* item, int32_t kind) override {
        RecordingListener::onFileEvent(item, kind);
        watcher->removeListener(removed);
    }

    CFileWatcher* watcher;
    IFileWatcherListener* removed;
};

TEST_F(CFileWatcherTest, AListenerRemovedDuringAnEventByAnotherListenersCallHearsNothingMore) {
    P<RecordingListener> removed = make<RecordingListener>(L"removed");
    watcher->addOwnedListener(removed.get());
    P<RemovingInItsCall> removing = make<RemovingInItsCall>(watcher.get(), removed.get());
    // Added last, so it is called first: the order is removing, removed, heard. The removal thus
    // happens before the other listener's turn in the same event.
    watcher->addListener(removing.get());
    watchScratch();
    std::wstring file = scratch.write(L"a.txt", {1});
    notify(*watcher, SHCNE_CREATE, listOf(file).get());
    ASSERT_TRUE(heard->waitFor(1));
    EXPECT_EQ(removing->notes(), Journal{L"removing 1 " + uriTextOf(file)});
    // heard comes after the removed listener in the order, so its note proves that the turn was
    // skipped and is not still to come.
    EXPECT_TRUE(removed->notes().empty());
    watcher->removeListener(removing.get());
}

TEST_F(CFileWatcherTest, TheRegistrationAsksForEverythingWithTheRecursiveFlagUnchanged) {
    RecordingShell shell;
    P<CItemIDList> expected = listOf(scratch.path() + L"\\");
    for (bool recursive : {true, false})
        watcher->addUri(folderURI(scratch.path()).get(), recursive);
    // The same folder once more, named by its item list instead of a path. The registration must
    // come out alike.
    watcher->addUri(win32::createShellIdURI(expected.get(), true).get(), true);
    ASSERT_EQ(RecordingShell::calls().size(), 3u);
    // Without this, two lists that have no path would compare equal in the loop below.
    ASSERT_NE(pathOf(bytesOf(*expected)), L"(no path)");
    // In the order of the calls above: the two rounds of the loop and then the item list URI.
    BOOL recursiveFlags[] = {TRUE, FALSE, TRUE};
    for (size_t i = 0; i < 3; ++i) {
        const RecordingShell::Call& call = RecordingShell::calls()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(call.window, watcher->getMessageWindowHandle());
        EXPECT_EQ(call.sources, 0xFF);
        // With all bits set the signed value is -1, so it is compared as unsigned.
        EXPECT_EQ(static_cast<unsigned long>(call.events), 0xFFFFFFFFul);
        EXPECT_EQ(call.message, 0x1402u);
        EXPECT_EQ(call.entryCount, 1);
        EXPECT_EQ(call.recursive, recursiveFlags[i]);
        EXPECT_EQ(pathOf(call.list), pathOf(bytesOf(*expected)));
    }
    // Done while the recording shell is in place, so that the ids go back to it. They come in the
    // order of registration, 7, 8 and 9, one for each addUri.
    watcher->clear();
    EXPECT_EQ(RecordingShell::deregistered(), (std::vector<ULONG>{7, 8, 9}));
    EXPECT_EQ(watcher->getMessageWindowHandle(), nullptr);
}

TEST_F(CFileWatcherTest, AFolderTheShellRefusesIsNotDeregisteredLater) {
    RecordingShell shell;
    RecordingShell::nextId() = 0;
    watchScratch();
    // The registration was attempted, so the empty list below is due to the refusal and not to a
    // missing call.
    ASSERT_EQ(RecordingShell::calls().size(), 1u);
    watcher->clear();
    EXPECT_TRUE(RecordingShell::deregistered().empty());
}

TEST_F(CFileWatcherTest, UrisThatNameNoFolderOfTheseSchemesAreIgnored) {
    RecordingShell shell;
    // In turn: no text at all, a relative path without a scheme, a file URI without the closing
    // slash, and a folder of a scheme that is not watched.
    const wchar_t* ignored[] = {
        L"",
        L"sub/folder/",
        L"file:///C:/windows",
        L"http://example.com/folder/",
    };
    for (const wchar_t* text : ignored) {
        SCOPED_TRACE(text);
        watcher->addUri(CURI::create(String(text)).get(), true);
    }
    watcher->addUri(nullptr, true);
    EXPECT_TRUE(RecordingShell::calls().empty());
    // The window is not made until a URI is accepted, so ignored ones leave the watcher idle.
    EXPECT_EQ(watcher->getMessageWindowHandle(), nullptr);
}

TEST_F(CFileWatcherTest, AFilePathTheShellCannotParseRaisesItsError) {
    RecordingShell shell;
    std::wstring missing = scratch.file(L"missing");
    // The URI ends with a slash and so passes as a folder. It fails when the shell looks for the
    // path, before a window or a registration is made.
    test::Raised raised = test::raisedBy([&] { watcher->addUri(folderURI(missing).get(), false); });
    // rfind from position 0 finds the text only at the very start, so this checks the beginning of
    // the message and leaves its remainder open.
    EXPECT_EQ(raised.message.rfind(L"Error obtaining ITEMIDLIST from path or name:", 0), 0u) << raised.message;
    EXPECT_TRUE(RecordingShell::calls().empty());
    EXPECT_EQ(watcher->getMessageWindowHandle(), nullptr);
}

// Raises a shell notification of a path as Wine's own file calls do not,
// then pumps this thread, which owns the watcher's window.
void raise(LONG event, const std::wstring& path, const std::wstring& newPath = std::wstring()) {
    // The paths are passed as text, and an empty new path becomes null for events that have one
    // item. The flush is asked for so that the shell has dealt with the event before the pump
    // looks for messages.
    SHChangeNotify(event, SHCNF_PATHW | SHCNF_FLUSH, path.c_str(), newPath.empty() ? nullptr : newPath.c_str());
    test::pumpWaitingMessages();
}

// Real notifications arrive as messages to a window of this thread, so the wait has to keep
// pumping. Blocking in waitFor would hold back the very messages it waits for.
bool pumpUntilHeard(RecordingListener& listener, size_t count) {
    return test::pumpUntil([&] { return listener.notes().size() >= count; });
}

TEST_F(CFileWatcherTest, TheRealShellsNotificationsReachTheListenersAndATwiceAddedFolderTwice) {
    watchScratch();
    watchScratch();
    std::wstring file = scratch.write(L"a.txt", {1});
    raise(SHCNE_CREATE, file);
    // One file event is raised once. Each addUri made a registration of its own and the watcher
    // does not merge them, hence two equal notes.
    ASSERT_TRUE(pumpUntilHeard(*heard, 2));
    EXPECT_EQ(heard->notes(), (Journal{L"heard 1 " + uriTextOf(file), L"heard 1 " + uriTextOf(file)}));
}

TEST_F(CFileWatcherTest, AfterClearAddUriWatchesAgainWithTheSameListeners) {
    watchScratch();
    HWND first = watcher->getMessageWindowHandle();
    watcher->clear();
    EXPECT_EQ(watcher->getMessageWindowHandle(), nullptr);
    std::wstring file = scratch.write(L"a.txt", {1});
    raise(SHCNE_CREATE, file);
    // The condition is never met, so this pumps for the whole 200 ms and gives a registration left
    // behind time to show itself.
    test::pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(heard->notes().empty());

    watchScratch();
    EXPECT_NE(watcher->getMessageWindowHandle(), nullptr);
    EXPECT_NE(watcher->getMessageWindowHandle(), first);
    raise(SHCNE_DELETE, file);
    ASSERT_TRUE(pumpUntilHeard(*heard, 1));
    // Just the deletion is noted: the creation raised between clear() and the second addUri is not
    // delivered late.
    EXPECT_EQ(heard->notes(), Journal{L"heard 2 " + uriTextOf(file)});
}

TEST_F(CFileWatcherTest, TheWatchersEndClearsItAndEndsItsWorker) {
    watchScratch();
    P<CItemIDList> item = listOf(scratch.write(L"a.txt", {1}));
    notify(*watcher, SHCNE_CREATE, item.get());
    // The worker's thread id is known only from a call it has made, so one event has to be heard
    // first.
    ASSERT_TRUE(heard->waitFor(1));
    // The open handle keeps the thread object in existence, so its end can still be waited for
    // after the watcher is gone.
    HANDLE worker = OpenThread(SYNCHRONIZE, FALSE, heard->threads.front());
    ASSERT_NE(worker, nullptr);
    // A wait of 0 ms that times out shows that the worker is running. Without this check the later
    // wait would also pass for a thread that had ended early.
    EXPECT_EQ(WaitForSingleObject(worker, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Drops the fixture's reference without calling clear(), so the watcher's own end has to stop
    // the worker.
    watcher = nullptr;
    EXPECT_EQ(WaitForSingleObject(worker, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(worker);
}

TEST(CFileWatcherFactoryTest, TheGlobalFactoryMakesAnIdleWatcher) {
    P<IFileWatcher> watcher = createFileWatcher();
    CFileWatcher* win32Watcher = cast<CFileWatcher>(watcher.get());
    ASSERT_NE(win32Watcher, nullptr);
    EXPECT_EQ(win32Watcher->getMessageWindowHandle(), nullptr);
    // The first watcher is still held, so a different address means a second object and not the
    // first one's memory used again.
    EXPECT_NE(createFileWatcher().get(), watcher.get());
}

} // namespace
