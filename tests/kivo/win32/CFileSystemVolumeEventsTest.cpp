// The Windows file system's volume events: the hidden window that the first
// volume listener brings, the device and shell media messages it turns into
// root URIs, and listeners that change the list while they are told. Tests
// send the window the messages the system would broadcast.
#include "kivo/win32/CFileSystem.h"

#include "kivo/CFileSystemManager.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IURI.h"
#include "kivo/win32/CItemIDList.h"
#include "kivo/win32/ShellMediaNotifications.h"

#include "kivo/TestText.h"
#include "kivo/win32/MessagePump.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kivo;
using kivo::test::wideText;
using kivo::win32::CFileSystem;

namespace {

using Journal = std::vector<std::wstring>;

// Bit n of a unit mask is the drive letter n places after A, so bits 4 and 5 (0x30) are E: and F:.
constexpr DWORD kDrivesEAndF = (1 << 4) | (1 << 5);

// Notes each event as "name added|removed uri", with a remark when the
// source is not the expected one; runs during before its first note.
struct VolumeJournal : CObject, virtual IFileSystemVolumeListener {
    // Only the journal reference and raw pointers are kept, so the journal and the destroyed flag
    // must outlive the listener. The source is merely compared, never called.
    VolumeJournal(std::wstring name, Journal& journal, IFileSystem* source, bool* destroyed = nullptr)
        : name(std::move(name)), journal(journal), source(source), destroyed(destroyed) {}
    ~VolumeJournal() override {
        if (destroyed)
            *destroyed = true;
    }
    void onVolumeAdded(IFileSystem* from, const IURI* root) override { note(L"added", from, root); }
    void onVolumeRemoved(IFileSystem* from, const IURI* root) override { note(L"removed", from, root); }
    // The action in during runs before the entry is written. A listener that removes itself there
    // still has to reach its own members afterwards, so its entry also shows that the event kept
    // it alive.
    void note(const wchar_t* event, IFileSystem* from, const IURI* root) {
        if (during) {
            // Moved to a local first, so that an event raised from inside the action would not run
            // it again. The explicit reset is needed because a moved-from std::function may hold
            // anything.
            std::function<void()> once = std::move(during);
            during = nullptr;
            once();
        }
        journal.push_back(name + L" " + event + L" " + wideText(root->toString()) +
                          (from == source ? L"" : L" from another source"));
    }
    std::wstring name;
    // Shared by the listeners of a test, so the order of its entries is the order in which they
    // were told.
    Journal& journal;
    IFileSystem* source;
    bool* destroyed;
    std::function<void()> during;
};

// WM_DEVICECHANGE as the system broadcasts it for a change of volumes.
void sendDeviceChange(HWND window, WPARAM event, DWORD units, DWORD deviceType = DBT_DEVTYP_VOLUME) {
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof volume;
    // The layout stays that of a volume whatever type is given, so a test can change the type
    // alone and keep a unit mask that would otherwise count.
    volume.dbcv_devicetype = deviceType;
    volume.dbcv_unitmask = units;
    SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

// The first word of each entry, space-separated: who was told, in order.
std::wstring namesOf(const Journal& journal) {
    std::wstring names;
    for (const std::wstring& entry : journal)
        names += (names.empty() ? L"" : L" ") + entry.substr(0, entry.find(L' '));
    return names;
}

// Each test gets its own file system, which has no window and no listeners yet. The usual course
// is to add listeners, send a message to window(), compare the journal and remove the listeners
// again.
class CFileSystemVolumeEventsTest : public ::testing::Test {
protected:
    // The returned pointer is the only reference at first. Whether the listener outlives it
    // depends on how it is then added to the file system.
    P<VolumeJournal> listener(const wchar_t* name, bool* destroyed = nullptr) {
        return make<VolumeJournal>(name, journal, fileSystem.get(), destroyed);
    }
    // Null until the first listener has been added, so a test must add one before it sends
    // anything.
    HWND window() const { return fileSystem->getMessageWindowHandle(); }

    // Declared before fileSystem and so destroyed after it, because a listener that the file
    // system still owns refers to this journal.
    Journal journal;
    P<CFileSystem> fileSystem = CFileSystem::create();
};

} // namespace

// Both ways of adding are mixed here, to show that they feed one list and that only the order of
// adding counts.
TEST_F(CFileSystemVolumeEventsTest, EachDriveOfAMessageReachesEveryListenerLastAddedFirst) {
    P<VolumeJournal> first = listener(L"first");
    P<VolumeJournal> second = listener(L"second");
    fileSystem->addVolumeListener(first);
    fileSystem->addOwnedVolumeListener(second);

    sendDeviceChange(window(), DBT_DEVICEARRIVAL, kDrivesEAndF);
    // Mask 0x30 is taken from the lowest bit up, and every listener hears of E: before anyone
    // hears of F:.
    EXPECT_EQ(journal, (Journal{L"second added file:///E:/", L"first added file:///E:/",
                                L"second added file:///F:/", L"first added file:///F:/"}));

    journal.clear();
    sendDeviceChange(window(), DBT_DEVICEREMOVECOMPLETE, 1 << 4);
    EXPECT_EQ(journal, (Journal{L"second removed file:///E:/", L"first removed file:///E:/"}));

    // A listener added twice is told twice; removing it once takes out its
    // first entry and leaves the later one.
    fileSystem->addVolumeListener(first);
    journal.clear();
    // Bit 25 is Z:, the highest unit that has a drive letter.
    sendDeviceChange(window(), DBT_DEVICEARRIVAL, 1 << 25);
    // In the order of adding, the entries are now first, second, first. Read from the end, that
    // gives the same three names.
    EXPECT_EQ(namesOf(journal), L"first second first");
    EXPECT_EQ(journal.front(), L"first added file:///Z:/");
    fileSystem->removeVolumeListener(first);
    journal.clear();
    sendDeviceChange(window(), DBT_DEVICEARRIVAL, 1);
    // The removal took the oldest entry and left second, first, so first is told before second.
    // Bit 0 is A:.
    EXPECT_EQ(journal, (Journal{L"first added file:///A:/", L"second added file:///A:/"}));

    // One entry of first is still in the list from the repeated add, so it takes this further
    // removal to clear it.
    fileSystem->removeVolumeListener(first);
    fileSystem->removeVolumeListener(second);
}

TEST_F(CFileSystemVolumeEventsTest, OtherEventsDeviceTypesAndUnitsTellNoOne) {
    P<VolumeJournal> only = listener(L"only");
    fileSystem->addVolumeListener(only);
    // Each case departs from a message that would be reported in just one respect: the event, the
    // device type or the units.
    struct Case {
        const wchar_t* what;
        WPARAM event;
        DWORD deviceType;
        DWORD units;
    } cases[] = {
        {L"query remove", DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_VOLUME, kDrivesEAndF},
        {L"remove pending", DBT_DEVICEREMOVEPENDING, DBT_DEVTYP_VOLUME, kDrivesEAndF},
        {L"a port", DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, kDrivesEAndF},
        {L"a device interface", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, kDrivesEAndF},
        {L"no unit", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0},
        {L"units beyond Z", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0xFC000000},
    };
    // The journal is not cleared between cases, so the first case named in a failure is the one
    // that was wrongly reported.
    for (const Case& c : cases) {
        sendDeviceChange(window(), c.event, c.units, c.deviceType);
        EXPECT_TRUE(journal.empty()) << c.what;
    }
    // Events that come without a header at all.
    SendMessageW(window(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    // An arrival normally carries a header, so here the handler has to check the pointer itself
    // before it reads a device type through it.
    SendMessageW(window(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    EXPECT_TRUE(journal.empty());
    fileSystem->removeVolumeListener(only);
}

// A window belongs to the thread that creates it, so the first add is made on a thread of its own
// to tell the adder apart from the test's main thread.
TEST_F(CFileSystemVolumeEventsTest, TheFirstListenerBringsTheWindowOnItsThreadForGood) {
    EXPECT_EQ(window(), nullptr);
    P<VolumeJournal> early = listener(L"early");
    HWND made = nullptr;
    DWORD owner = 0;
    DWORD adder = 0;
    std::thread([&] {
        fileSystem->addVolumeListener(early);
        made = window();
        // Asked while the thread still runs: Windows destroys a thread's windows when the thread
        // ends, and the owner could not be looked up after the join.
        owner = GetWindowThreadProcessId(made, nullptr);
        adder = GetCurrentThreadId();
    }).join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(owner, adder);

    // Later adds on other threads, and removing every listener, keep it.
    P<VolumeJournal> late = listener(L"late");
    fileSystem->addOwnedVolumeListener(late);
    // The thread that made the window has ended, so this and the check below compare only the
    // handle that the file system keeps and send nothing to it.
    EXPECT_EQ(window(), made);
    fileSystem->removeVolumeListener(late);
    fileSystem->removeVolumeListener(early);
    EXPECT_EQ(window(), made);
}

TEST_F(CFileSystemVolumeEventsTest, AMessageWithoutListenersTellsNoOne) {
    P<VolumeJournal> gone = listener(L"gone");
    fileSystem->addVolumeListener(gone);
    fileSystem->removeVolumeListener(gone);
    // The window outlasts its last listener, so the message still arrives and has to cope with an
    // empty list.
    sendDeviceChange(window(), DBT_DEVICEARRIVAL, kDrivesEAndF);
    EXPECT_TRUE(journal.empty());
}

// Listeners a, b and c, all owned and held by nothing else, told c, b, a.
// During its first call one of them removes some; the event in progress
// reaches everyone it found at its start, the next one only who is left,
// and a removed listener lives until the event that held it is over.
TEST_F(CFileSystemVolumeEventsTest, ListenersThatRemoveListenersMeanwhileLeaveTheEventInProgressAsItStarted) {
    // The numbers index a, b and c as 0, 1 and 2. With {2, 1} removed by c, the first event still
    // tells c b a and the second only a, which is what second holds.
    struct Case {
        const wchar_t* what;
        int remover;
        std::vector<int> removed;
        const wchar_t* second;
    } cases[] = {
        {L"c removes itself and b", 2, {2, 1}, L"a"},
        {L"c removes b", 2, {1}, L"c a"},
        {L"c removes itself", 2, {2}, L"b a"},
        {L"b removes c, told before it", 1, {2}, L"b a"},
        {L"a removes everyone", 0, {0, 1, 2}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wchar_t* names[] = {L"a", L"b", L"c"};
        bool destroyed[3] = {false, false, false};
        // Raw pointers, because a counted reference here would keep the listeners alive and hide
        // when they are destroyed.
        IFileSystemVolumeListener* entries[3] = {};
        P<VolumeJournal> remover;
        for (int i = 0; i < 3; ++i) {
            P<VolumeJournal> made = listener(names[i], &destroyed[i]);
            entries[i] = made.get();
            fileSystem->addOwnedVolumeListener(made);
            if (i == c.remover)
                remover = made;
        }
        std::vector<int> removed = c.removed;
        // The list of indices is copied into the action, while the entries and the file system are
        // reached by reference. That is enough, since the action runs during the first message
        // below.
        remover->during = [&, removed] {
            for (int i : removed)
                fileSystem->removeVolumeListener(entries[i]);
        };
        // Drops the test's last reference. Otherwise the remover could not be destroyed when it
        // removes itself, and its flag would stay false.
        remover = nullptr;

        journal.clear();
        sendDeviceChange(window(), DBT_DEVICEARRIVAL, 1 << 4);
        // The same for every case, whether the removed listener had already been told or was still
        // waiting for its turn.
        EXPECT_EQ(namesOf(journal), L"c b a");
        for (int i : c.removed)
            EXPECT_TRUE(destroyed[i]) << names[i];

        journal.clear();
        sendDeviceChange(window(), DBT_DEVICEARRIVAL, 1 << 4);
        EXPECT_EQ(namesOf(journal), c.second);
        // The pointer of a destroyed listener must not be used again, so only the survivors are
        // removed. This empties the list for the next case while the flags their destructors write
        // to are still in scope.
        for (int i = 0; i < 3; ++i)
            if (!destroyed[i])
                fileSystem->removeVolumeListener(entries[i]);
    }
}

TEST_F(CFileSystemVolumeEventsTest, ListenersAreToldWithTheFileSystemUnlocked) {
    P<VolumeJournal> teller = listener(L"teller");
    P<VolumeJournal> late = listener(L"late");
    fileSystem->addVolumeListener(teller);
    // A manual-reset event that starts unset: once the other thread has set it, it stays set until
    // the handle is closed.
    HANDLE added = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other;
    bool addedMeanwhile = false;
    // Runs inside the window procedure, in the middle of the event, and holds that event up until
    // the other thread's add has returned or the wait runs out.
    teller->during = [&] {
        other = std::thread([&] {
            fileSystem->addVolumeListener(late);
            SetEvent(added);
        });
        // A guard against hanging: a lock held here keeps the other thread out.
        addedMeanwhile = WaitForSingleObject(added, 10000) == WAIT_OBJECT_0;
    };
    sendDeviceChange(window(), DBT_DEVICEARRIVAL, 1 << 4);
    // Joined before the handle is closed, because the other thread still uses the handle to set
    // the event.
    other.join();
    CloseHandle(added);
    EXPECT_TRUE(addedMeanwhile);
    // Added after the event began, so told from the next one on.
    EXPECT_EQ(namesOf(journal), L"teller");
    journal.clear();
    sendDeviceChange(window(), DBT_DEVICEREMOVECOMPLETE, 1 << 4);
    // The listener late was added after teller, so it is told first.
    EXPECT_EQ(namesOf(journal), L"late teller");
    fileSystem->removeVolumeListener(teller);
    fileSystem->removeVolumeListener(late);
}

TEST_F(CFileSystemVolumeEventsTest, ShellMediaNotificationsTellTheRootOfTheMedium) {
    P<VolumeJournal> only = listener(L"only");
    fileSystem->addVolumeListener(only);
    // The registration needs the window as its target, so the listener that brings the window has
    // to be added first.
    ULONG registration = win32::registerShellMediaNotifications(window());
    ASSERT_NE(registration, 0u);

    SHChangeNotify(SHCNE_MEDIAINSERTED, SHCNF_PATHW, L"C:\\", nullptr);
    // The shell delivers its notification through the message queue, not inside SHChangeNotify, so
    // messages must be pumped before there is anything to compare.
    ASSERT_TRUE(kivo::test::pumpUntil([&] { return !journal.empty(); }));
    EXPECT_EQ(journal, (Journal{L"only added file:///C:/"}));

    // Cleared before the next notification, or the wait below would end at once on the old entry.
    journal.clear();
    SHChangeNotify(SHCNE_MEDIAREMOVED, SHCNF_PATHW, L"C:\\", nullptr);
    ASSERT_TRUE(kivo::test::pumpUntil([&] { return !journal.empty(); }));
    EXPECT_EQ(journal, (Journal{L"only removed file:///C:/"}));

    win32::deregisterShellMediaNotifications(registration);
    fileSystem->removeVolumeListener(only);
}

TEST_F(CFileSystemVolumeEventsTest, ShellMediaMessagesWithoutAPathTellNoOne) {
    P<VolumeJournal> only = listener(L"only");
    fileSystem->addVolumeListener(only);
    // The computer folder has no file-system path.
    P<win32::CItemIDList> computer = CFileSystem::getSpecialFolderIDList(CSIDL_DRIVES);
    ASSERT_TRUE(computer);
    // The message's first parameter points to two item lists, of which the first names the medium.
    // The second is null, as these events concern one item only.
    LPCITEMIDLIST lists[2] = {computer->getIDList(), nullptr};
    SendMessageW(window(), win32::kShellMediaNotificationMessage, reinterpret_cast<WPARAM>(lists),
                 SHCNE_MEDIAINSERTED);
    // With no array at all, there is not even a first item list to read.
    SendMessageW(window(), win32::kShellMediaNotificationMessage, 0, SHCNE_MEDIAINSERTED);
    EXPECT_TRUE(journal.empty());
    fileSystem->removeVolumeListener(only);
}

TEST(GlobalFileSystemManagerVolumeEventsTest, ManagerListenersHearTheWindowsFileSystemWithTheManagerAsSource) {
    // Drops global objects left by earlier tests, so the manager fetched next starts without their
    // listeners.
    CGlobalObjFactory::getFactory().cleanup();
    P<IFileSystemManager> manager = getGlobalInstance<IFileSystemManager>();
    P<CFileSystem> windows;
    // The cast gives null for file systems of another kind, so the loop keeps the first one that
    // is a CFileSystem.
    for (const P<IFileSystem>& fileSystem : checkedCast<CFileSystemManager>(manager.get())->getFileSystems())
        if (!windows)
            windows = cast<CFileSystem>(fileSystem.get());
    ASSERT_TRUE(windows);

    Journal journal;
    // The expected source is the manager, though the message goes to the Windows file system's
    // window. An event passed on with its first source would carry the remark "from another
    // source".
    P<VolumeJournal> host = make<VolumeJournal>(L"host", journal, manager.get());
    manager->addVolumeListener(host);
    sendDeviceChange(windows->getMessageWindowHandle(), DBT_DEVICEARRIVAL, kDrivesEAndF);
    sendDeviceChange(windows->getMessageWindowHandle(), DBT_DEVICEREMOVECOMPLETE, 1 << 5);
    EXPECT_EQ(journal,
              (Journal{L"host added file:///E:/", L"host added file:///F:/", L"host removed file:///F:/"}));

    manager->removeVolumeListener(host);
    journal.clear();
    // The window is still there after the host has gone, so this shows that the manager no longer
    // passes events to it.
    sendDeviceChange(windows->getMessageWindowHandle(), DBT_DEVICEARRIVAL, kDrivesEAndF);
    EXPECT_TRUE(journal.empty());
    // The test's own references go before the cleanup, since they would keep both objects alive
    // beyond it.
    windows = nullptr;
    manager = nullptr;
    CGlobalObjFactory::getFactory().cleanup();
}
