// The file-system manager exports as a host sees them through kivo.dll:
// existence tests, items, cursors, volumes and enumerations of a scratch
// folder on C:, the host's volume listeners, and the failure value of each
// export.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// All 64 bits set, 18446744073709551615: the failure value of the space query. Zero would not do,
// since a full disk can answer it.
const KIVO_UINT64 kNoSpace = ~KIVO_UINT64(0);
using Texts = std::vector<std::wstring>;

// Every text left in an enumeration, stepped with next.
Texts drain(KIVO_HANDLE enumeration, wchar_t* (KIVO_CALL* next)(KIVO_HANDLE)) {
    Texts all;
    // The loop ends only because each step moves the enumeration on, even one that gives a null
    // text; such a step adds kNullText to the result. The enumeration stays the caller's to
    // release.
    while (KIVO_EnumHasMore(enumeration))
        all.push_back(takeText(next(enumeration)));
    return all;
}

Texts volumeIdsOf(const wchar_t* scheme) {
    Handle ids(KIVO_FileSystemManagerGetVolumeIDEnum(scheme));
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function with a result
    // cannot do.
    EXPECT_NE(ids.get(), nullptr);
    return drain(ids.get(), KIVO_FileSystemGetNextVolumeID);
}

// Leaves a last error, so that a test sees the next export clear it.
void leaveALastError() {
    // The call is expected to fail; releasing its result keeps an object from leaking should it
    // ever succeed.
    KIVO_IBase_Release(KIVO_FileSystemManagerGetFileObject(L"nosuch:/x"));
    ASSERT_FALSE(hasNoLastError());
}

// Gives each test a scratch folder of its own with one file of three bytes, and the URIs of both.
// Handles held as locals of a test body are released before TearDown cleans up the library, and
// the folder is destroyed only after that.
class FileSystemManagerExports : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write(L"a.txt", {'a', 'b', 'c'});
        // The slash at the end is what makes this the URI of a folder: without it FolderExists
        // answers 0, and the name of the file could not simply be appended.
        folderUri = takeText(KIVO_NativePathToUri(folder.path().c_str())) + L"/";
        fileUri = folderUri + L"a.txt";
    }
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    ScratchFolder folder;
    std::wstring folderUri;
    std::wstring fileUri;
};

TEST_F(FileSystemManagerExports, NullTextsAndListenerHandlesOfAnotherKindGiveTheFailureValueWithoutError) {
    // A valid handle of the wrong kind, for the listener case below: it holds an object, so a mere
    // test for validity would not reject it.
    Handle file(KIVO_FileSystemManagerGetFileObject(fileUri.c_str()));
    ASSERT_EQ(KIVO_ImageObject_IsValid(file.get()), 1);
    struct Case {
        const char* call;
        std::function<bool()> failed;
    };
    const Case cases[] = {
        {"RemoveVolumeListener(NULL)", [] { return KIVO_FileSystemManagerRemoveVolumeListener(nullptr) == 0; }},
        {"RemoveVolumeListener(file object)",
         [&] { return KIVO_FileSystemManagerRemoveVolumeListener(file.get()) == 0; }},
        {"CreateFolderContentsCursor",
         [] { return KIVO_FileSystemManagerCreateFolderContentsCursor(nullptr, L"*") == nullptr; }},
        {"CreateVirtualFolderContentsCursor",
         [] { return KIVO_FileSystemManagerCreateVirtualFolderContentsCursor(nullptr) == nullptr; }},
        {"FileExists", [] { return KIVO_FileSystemManagerFileExists(nullptr) == 0; }},
        {"FolderExists", [] { return KIVO_FileSystemManagerFolderExists(nullptr) == 0; }},
        {"GetAvailableSpaceInFolder(NULL)", [] { return KIVO_FileSystemManagerGetAvailableSpaceInFolder(nullptr) == kNoSpace; }},
        {"GetAvailableSpaceInFolder(\"\")", [] { return KIVO_FileSystemManagerGetAvailableSpaceInFolder(L"") == kNoSpace; }},
        {"GetFileObject", [] { return KIVO_FileSystemManagerGetFileObject(nullptr) == nullptr; }},
        {"GetVolume", [] { return KIVO_FileSystemManagerGetVolume(nullptr) == nullptr; }},
        {"GetVolumeFromURI", [] { return KIVO_FileSystemManagerGetVolumeFromURI(nullptr) == nullptr; }},
        {"IsVolumeID", [] { return KIVO_FileSystemManagerIsVolumeID(nullptr) == 0; }},
        {"TraceFromRootEnum", [] { return KIVO_FileSystemManagerTraceFromRootEnum(nullptr) == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        leaveALastError();
        EXPECT_TRUE(c.failed());
        EXPECT_TRUE(hasNoLastError());
    }
    // The refused removal must not have released the file object, which its Handle still owns and
    // releases at the end of the test.
    EXPECT_EQ(KIVO_ImageObject_IsValid(file.get()), 1);
}

TEST_F(FileSystemManagerExports, FailuresInsideGiveTheFailureValueAndTheirError) {
    struct Case {
        const char* call;
        std::function<bool()> failed;
        std::wstring message;
    };
    // Checked apart from the table, because for a missing file the type of the error is compared
    // and not its message.
    const std::wstring missing = folderUri + L"missing.txt";
    // The first message names 'nosuch:/a/' although the call passes 'nosuch:/a/b': the URI is cut
    // back to its folder before a file system is looked up. Each message differs from the one
    // before it, so an error left over from the previous row cannot pass for the expected one.
    const Case cases[] = {
        {"GetAvailableSpaceInFolder",
         [] { return KIVO_FileSystemManagerGetAvailableSpaceInFolder(L"nosuch:/a/b") == kNoSpace; },
         L"This type of URI ('nosuch:/a/') is not supported."},
        {"GetFileObject", [] { return KIVO_FileSystemManagerGetFileObject(L"nosuch:/x") == nullptr; },
         L"This type of URI ('nosuch:/x') is not supported."},
        {"CreateFolderContentsCursor",
         [] { return KIVO_FileSystemManagerCreateFolderContentsCursor(L"nosuch:/x/", nullptr) == nullptr; },
         L"This type of URI ('nosuch:/x/') is not supported."},
        {"GetVolume", [] { return KIVO_FileSystemManagerGetVolume(L"nosuch:1") == nullptr; },
         L"Invalid volume id: nosuch:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(c.failed());
        LastError error;
        EXPECT_EQ(error.message.str(), c.message);
    }
    EXPECT_EQ(KIVO_FileSystemManagerGetFileObject(missing.c_str()), nullptr);
    EXPECT_EQ(LastError().type.str(), L"FileNotFoundError");
}

TEST_F(FileSystemManagerExports, ExistenceFollowsTheFormOfTheURI) {
    // Drops just the final slash, so the folder exists on disk but its URI has the form of a file.
    const std::wstring bareFolder = folderUri.substr(0, folderUri.size() - 1);
    EXPECT_EQ(KIVO_FileSystemManagerFolderExists(bareFolder.c_str()), 0);
    EXPECT_EQ(KIVO_FileSystemManagerFolderExists(folderUri.c_str()), 1);
    EXPECT_EQ(KIVO_FileSystemManagerFileExists(fileUri.c_str()), 1);
    EXPECT_EQ(KIVO_FileSystemManagerFileExists(folderUri.c_str()), 0);
    // The reverse case: a.txt exists, but with a slash added the URI asks for a folder of that
    // name. A missing item is likewise an answer of 0 and not an error.
    EXPECT_EQ(KIVO_FileSystemManagerFolderExists((fileUri + L"/").c_str()), 0);
    EXPECT_EQ(KIVO_FileSystemManagerFileExists((folderUri + L"missing.txt").c_str()), 0);
    EXPECT_EQ(KIVO_FileSystemManagerFolderExists((folderUri + L"missing/").c_str()), 0);
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(FileSystemManagerExports, AFileURIAsksForTheSpaceInItsFolder) {
    KIVO_UINT64 inFolder = KIVO_FileSystemManagerGetAvailableSpaceInFolder(folderUri.c_str());
    KIVO_UINT64 forFile = KIVO_FileSystemManagerGetAvailableSpaceInFolder(fileUri.c_str());
    EXPECT_TRUE(hasNoLastError());
    // Both values must be real before they are compared: two failures would differ by 0 and pass
    // the check below.
    ASSERT_NE(inFolder, kNoSpace);
    ASSERT_NE(forFile, kNoSpace);
    // Other programs write to the disk meanwhile: the same volume, not the same byte.
    const KIVO_UINT64 slack = 1ull << 30;
    // Subtracts the smaller from the larger because the type is unsigned: 90 - 100 would wrap to
    // nearly 2^64 and exceed the slack of 1,073,741,824 bytes.
    EXPECT_LT(forFile > inFolder ? forFile - inFolder : inFolder - forFile, slack);
}

TEST_F(FileSystemManagerExports, ItemsAndCursorsOfTheScratchFolder) {
    struct Case {
        const char* call;
        // Returns a raw handle that the caller owns; the loop puts it into a Handle, which
        // releases it at the end of each round.
        std::function<KIVO_HANDLE()> make;
    };
    const Case cases[] = {
        {"GetFileObject of a file", [&] { return KIVO_FileSystemManagerGetFileObject(fileUri.c_str()); }},
        {"GetFileObject of a folder", [&] { return KIVO_FileSystemManagerGetFileObject(folderUri.c_str()); }},
        {"CreateFolderContentsCursor",
         [&] { return KIVO_FileSystemManagerCreateFolderContentsCursor(folderUri.c_str(), nullptr); }},
        {"CreateFolderContentsCursor with a pattern",
         [&] { return KIVO_FileSystemManagerCreateFolderContentsCursor(folderUri.c_str(), L"*.txt"); }},
        {"GetVolumeFromURI", [&] { return KIVO_FileSystemManagerGetVolumeFromURI(fileUri.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Handle made(c.make());
        EXPECT_EQ(KIVO_ImageObject_IsValid(made.get()), 1);
        EXPECT_TRUE(hasNoLastError());
    }
}

TEST_F(FileSystemManagerExports, TheRootEnumerationHoldsTheShellRootAndEndsWithAnError) {
    Handle roots(KIVO_FileSystemManagerGetRootURIEnum());
    EXPECT_EQ(KIVO_EnumHasMore(roots.get()), 1);
    EXPECT_EQ(takeText(KIVO_FileSystemGetNextMountURI(roots.get())), L"shellid:/");
    EXPECT_TRUE(hasNoLastError());
    // The enumeration had a single element. A step past the end gives a null text and, unlike a
    // step on an element of another kind, leaves an error.
    EXPECT_EQ(KIVO_EnumHasMore(roots.get()), 0);
    EXPECT_EQ(takeText(KIVO_FileSystemGetNextMountURI(roots.get())), kNullText);
    const std::wstring message = LastError().message.str();
    EXPECT_NE(message.find(L"end of enumeration already reached"), std::wstring::npos) << message;
}

TEST_F(FileSystemManagerExports, EveryStepExportStepsEveryURIEnumeration) {
    struct Step {
        const char* name;
        // A common signature for all four exports. RootURIGetNext also takes a file system, so a
        // lambda passes NULL for it, and the step still has to work.
        std::function<wchar_t*(KIVO_HANDLE)> next;
    };
    const Step steps[] = {
        {"GetNextRootUri", KIVO_FileSystemGetNextRootUri},
        {"GetNextMountURI", KIVO_FileSystemGetNextMountURI},
        {"GetNextTraceFromRootUri", KIVO_FileSystemGetNextTraceFromRootUri},
        {"RootURIGetNext", [](KIVO_HANDLE e) { return KIVO_FileSystemRootURIGetNext(nullptr, e); }},
    };
    Texts trace;
    {
        // The trace is read once with one export to serve as the reference; the block releases
        // this enumeration before the others are made.
        Handle all(KIVO_FileSystemManagerTraceFromRootEnum(fileUri.c_str()));
        trace = drain(all.get(), KIVO_FileSystemGetNextRootUri);
    }
    // With the shell root alone, the comparison below would hardly test the stepping; a file on a
    // drive has at least one more level under the root.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.front(), L"shellid:/");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Handle roots(KIVO_FileSystemManagerGetRootURIEnum());
        EXPECT_EQ(takeText(step.next(roots.get())), L"shellid:/");
        // Stepping uses an enumeration up, so every export gets a fresh one.
        Handle steps(KIVO_FileSystemManagerTraceFromRootEnum(fileUri.c_str()));
        Texts stepped;
        while (KIVO_EnumHasMore(steps.get()))
            stepped.push_back(takeText(step.next(steps.get())));
        EXPECT_EQ(stepped, trace);
        EXPECT_TRUE(hasNoLastError());
    }
}

TEST_F(FileSystemManagerExports, AStepGivesNullForAnElementOfAnotherKind) {
    Handle roots(KIVO_FileSystemManagerGetRootURIEnum());
    // The element is a URI and not a volume id. The step still consumes it: the one root is gone
    // afterwards, although no text came out and no error was left.
    EXPECT_EQ(takeText(KIVO_FileSystemGetNextVolumeID(roots.get())), kNullText);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(KIVO_EnumHasMore(roots.get()), 0);

    // The same mismatch the other way round: volume ids stepped as if they were URIs.
    Handle ids(KIVO_FileSystemManagerGetVolumeIDEnum(nullptr));
    ASSERT_EQ(KIVO_EnumHasMore(ids.get()), 1);
    EXPECT_EQ(takeText(KIVO_FileSystemGetNextRootUri(ids.get())), kNullText);
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(FileSystemManagerExports, VolumeIdsOfEveryVolumeAndOfTheFileSchemeAgree) {
    const Texts all = volumeIdsOf(nullptr);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(volumeIdsOf(L""), all);
    // Vectors compare element by element, so the order of the ids has to agree as well as their
    // set. The next check shows that the scheme is matched by case: "FILE" finds no volume.
    EXPECT_EQ(volumeIdsOf(L"file"), all);
    EXPECT_EQ(volumeIdsOf(L"FILE"), Texts{});
    for (const std::wstring& id : all) {
        SCOPED_TRACE(id);
        EXPECT_EQ(id.rfind(L"osfs:", 0), 0u);
        EXPECT_EQ(KIVO_FileSystemManagerIsVolumeID(id.c_str()), 1);
        Handle volume(KIVO_FileSystemManagerGetVolume(id.c_str()));
        EXPECT_EQ(KIVO_ImageObject_IsValid(volume.get()), 1);
    }
    EXPECT_EQ(KIVO_FileSystemManagerIsVolumeID(L"file:///C:/"), 0);
    EXPECT_TRUE(hasNoLastError());
}

// A callback with nothing to do, for tests that care only about the listener's handle.
void KIVO_CALL ignoreVolume(const wchar_t*) {}

TEST_F(FileSystemManagerExports, VolumeListenersAreAddedAndRemovedThroughTheirHandles) {
    // Both callbacks may be NULL and the listener is still made. Listener handles are kept raw and
    // not in a Handle, because the tests treat a successful removal as the end of the handle and
    // release nothing after it.
    KIVO_HANDLE silent = KIVO_FileSystemManagerAddVolumeListener(nullptr, nullptr);
    KIVO_HANDLE listening = KIVO_FileSystemManagerAddVolumeListener(ignoreVolume, ignoreVolume);
    EXPECT_EQ(KIVO_ImageObject_IsValid(silent), 1);
    EXPECT_EQ(KIVO_ImageObject_IsValid(listening), 1);
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(silent), 1);
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(listening), 1);
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(FileSystemManagerExports, AListenerHandleOutlivesCleanupAndIsRemovedAfterIt) {
    KIVO_HANDLE listener = KIVO_FileSystemManagerAddVolumeListener(ignoreVolume, nullptr);
    // Cleans up while the listener is still registered; TearDown then does so a second time. The
    // handle has to stay valid in between, and its removal has to succeed without the earlier
    // manager.
    KIVO_CleanupGlobalInstances();
    EXPECT_EQ(KIVO_ImageObject_IsValid(listener), 1);
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(listener), 1);
    EXPECT_TRUE(hasNoLastError());
}

// Hosts that release a listener handle as any other are not left with a
// manager that points to it.
TEST_F(FileSystemManagerExports, AListenerHandleReleasedLikeAnyOtherLeavesTheManagerWorking) {
    // Released without being removed first. The add, remove and file query that follow then use
    // the manager, which would go wrong if it still pointed to the released listener.
    KIVO_IBase_Release(KIVO_FileSystemManagerAddVolumeListener(ignoreVolume, ignoreVolume));
    KIVO_HANDLE listener = KIVO_FileSystemManagerAddVolumeListener(ignoreVolume, ignoreVolume);
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(listener), 1);
    EXPECT_EQ(KIVO_FileSystemManagerFileExists(fileUri.c_str()), 1);
    EXPECT_TRUE(hasNoLastError());
}

// What the host's callbacks were told, in order.
std::vector<std::wstring>& heard() {
    // The callbacks are plain functions without a context argument, so what they hear goes into
    // this shared list. It outlives each test, and a test has to clear it before it listens.
    static std::vector<std::wstring> texts;
    return texts;
}

void KIVO_CALL heardAdded(const wchar_t* root) {
    // The text is copied into a string of our own, so nothing depends on the pointer after the
    // callback returns.
    heard().push_back(std::wstring(L"added ") + root);
}

void KIVO_CALL heardRemoved(const wchar_t* root) {
    heard().push_back(std::wstring(L"removed ") + root);
}

// Tells the library's hidden windows of this thread what Windows tells them
// when drives come and go.
void sendVolumeChange(WPARAM event, DWORD unitMask) {
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // One bit for each drive letter, counted from A: at bit 0, so that a single message can name
    // several drives.
    volume.dbcv_unitmask = unitMask;
    // EnumThreadWindows hands its callback a single LPARAM, and a lambda used as a function
    // pointer cannot capture. This struct therefore carries the event and the volume in and the
    // count of windows out.
    struct Send {
        WPARAM event;
        DEV_BROADCAST_VOLUME* volume;
        int windows;
    } send = {event, &volume, 0};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) -> BOOL CALLBACK {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == L"kivo.win32.CMessageWindow.WindowClass") {
                Send* send = reinterpret_cast<Send*>(context);
                // SendMessageW returns only when the window has handled the message. The volume on
                // this stack therefore stays alive for as long as it is needed, and callbacks made
                // while handling it have run before the test looks at what was heard.
                SendMessageW(window, WM_DEVICECHANGE, send->event, reinterpret_cast<LPARAM>(send->volume));
                ++send->windows;
            }
            // Goes on to the next window, so that every window of this class is told.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&send));
    // Had no window been told, a test that expects silence would pass without having tested
    // anything.
    ASSERT_GT(send.windows, 0);
}

TEST_F(FileSystemManagerExports, DrivesThatComeAndGoReachTheHostsCallbacks) {
    heard().clear();
    KIVO_HANDLE listener = KIVO_FileSystemManagerAddVolumeListener(heardAdded, heardRemoved);
    // Bits 4 and 5 stand for E: and F:, so this one message has to produce two calls, in the order
    // of the letters. The removal after it names E: alone.
    sendVolumeChange(DBT_DEVICEARRIVAL, (1 << 4) | (1 << 5));
    sendVolumeChange(DBT_DEVICEREMOVECOMPLETE, 1 << 4);
    EXPECT_EQ(heard(), (std::vector<std::wstring>{L"added file:///E:/", L"added file:///F:/",
                                                  L"removed file:///E:/"}));

    // Once its handle is gone, whichever way, the host hears nothing more.
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(listener), 1);
    KIVO_IBase_Release(KIVO_FileSystemManagerAddVolumeListener(heardAdded, heardRemoved));
    // A listener without callbacks is registered while the next change is sent, so the change
    // meets a listener and still must not reach the functions of the two that are gone.
    KIVO_HANDLE silent = KIVO_FileSystemManagerAddVolumeListener(nullptr, nullptr);
    // Forgets the three entries checked above, so that anything found after the arrival of G: (bit
    // 6) came from that message.
    heard().clear();
    sendVolumeChange(DBT_DEVICEARRIVAL, 1 << 6);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(KIVO_FileSystemManagerRemoveVolumeListener(silent), 1);
    EXPECT_TRUE(hasNoLastError());
}

} // namespace
