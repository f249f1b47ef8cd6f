// The file-system exports as a host sees them through kivo.dll: a Windows
// file system of the host's own, the device file systems joining the
// manager, the "file" URI of a URI, the two unguarded answers, and the
// failure value of each export for null texts and invalid handles.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <string>
#include <type_traits>

using namespace kivo::test;

namespace {

// The message that says whether the manager has a file system for the URI:
// the device file systems take their URIs and then decline the operation.
std::wstring fileObjectFailureOf(const wchar_t* uri) {
    KIVO_IBase_Release(KIVO_FileSystemManagerGetFileObject(uri));
    return LastError().message.str();
}

bool served(const wchar_t* uri) {
    return fileObjectFailureOf(uri).rfind(L"Method not implemented (", 0) == 0;
}

// Leaves a last error, so that a test sees the next export clear it.
void leaveALastError() {
    ASSERT_NE(fileObjectFailureOf(L"nosuch:/x"), kNullText);
}

class FileSystemExports : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write(L"a.txt", {'a'});
        folderUri = takeText(KIVO_NativePathToUri(folder.path().c_str())) + L"/";
        fileUri = folderUri + L"a.txt";
    }
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    ScratchFolder folder;
    std::wstring folderUri;
    std::wstring fileUri;
};

TEST_F(FileSystemExports, NullTextsAndInvalidHandlesGiveTheFailureValueWithoutError) {
    Handle fileSystem(KIVO_FileSystemCreateWin32());
    ASSERT_EQ(KIVO_ImageObject_IsValid(fileSystem.get()), 1);
    Handle uri(KIVO_IURI_CreateUri2(fileUri.c_str()));
    Handle parentless(KIVO_IURI_CreateUri2(L"a"));
    Handle empty(KIVO_IURI_getParentFolderURI(parentless.get()));
    ASSERT_NE(empty.get(), nullptr);
    ASSERT_EQ(KIVO_ImageObject_IsValid(empty.get()), 0);
    Handle text(KIVO_IURI_getPath(uri.get()));
    const wchar_t* file = fileUri.c_str();
    const wchar_t* folderText = folderUri.c_str();

    // Texts first: a NULL text fails with a valid handle.
    struct Case {
        const char* call;
        std::function<bool()> failed;
    };
    const Case withTexts[] = {
        {"CreateFileObject", [&] { return KIVO_FileSystemCreateFileObject(fileSystem.get(), nullptr) == nullptr; }},
        {"CreateFolderContentsCursor",
         [&] { return KIVO_FileSystemCreateFolderContentsCursor(fileSystem.get(), nullptr) == nullptr; }},
        {"CreateVirtualFolderContentsCursor",
         [&] { return KIVO_FileSystemCreateVirtualFolderContentsCursor(fileSystem.get(), nullptr) == nullptr; }},
        {"Win32toFileURI", [&] { return KIVO_FileSystemWin32toFileURI(fileSystem.get(), nullptr) == nullptr; }},
        {"convertToHumanReadableURI",
         [] { return KIVO_FileSystemImagingWin32convertToHumanReadableURI(nullptr, 1) == nullptr; }},
        {"convertToSystemURI", [] { return KIVO_FileSystemImagingWin32convertToSystemURI(nullptr, 1) == nullptr; }},
    };
    for (const Case& c : withTexts) {
        SCOPED_TRACE(c.call);
        leaveALastError();
        EXPECT_TRUE(c.failed());
        EXPECT_TRUE(hasNoLastError());
    }

    // NULL, a handle that holds nothing, a URI handle and a string handle.
    // A URI handle holds an object, which is all that Win32toFileURI asks.
    KIVO_HANDLE invalid[] = {nullptr, empty.get(), uri.get(), text.get()};
    for (KIVO_HANDLE handle : invalid) {
        const Case withHandles[] = {
            {"CreateFileObject", [&] { return KIVO_FileSystemCreateFileObject(handle, file) == nullptr; }},
            {"CreateFolderContentsCursor",
             [&] { return KIVO_FileSystemCreateFolderContentsCursor(handle, folderText) == nullptr; }},
            {"CreateVirtualFolderContentsCursor",
             [&] { return KIVO_FileSystemCreateVirtualFolderContentsCursor(handle, folderText) == nullptr; }},
            {"CreateRootURIEnum", [&] { return KIVO_FileSystemCreateRootURIEnum(handle) == nullptr; }},
            {"RootURIGetNext", [&] { return KIVO_FileSystemRootURIGetNext(fileSystem.get(), handle) == nullptr; }},
            {"GetNextRootUri", [&] { return KIVO_FileSystemGetNextRootUri(handle) == nullptr; }},
            {"GetNextMountURI", [&] { return KIVO_FileSystemGetNextMountURI(handle) == nullptr; }},
            {"GetNextTraceFromRootUri", [&] { return KIVO_FileSystemGetNextTraceFromRootUri(handle) == nullptr; }},
            {"GetNextVolumeID", [&] { return KIVO_FileSystemGetNextVolumeID(handle) == nullptr; }},
            {"Win32toFileURI", [&] {
                 wchar_t* converted = KIVO_FileSystemWin32toFileURI(handle, file);
                 bool failed = converted == nullptr;
                 KIVO_freeWideString(converted);
                 return failed == (handle != uri.get());
             }},
        };
        for (const Case& c : withHandles) {
            SCOPED_TRACE(std::string(c.call) + " of handle " + std::to_string(&handle - invalid));
            leaveALastError();
            EXPECT_TRUE(c.failed());
            EXPECT_TRUE(hasNoLastError());
        }
    }
}

TEST_F(FileSystemExports, AWindowsFileSystemOfTheHostsOwnServesItemsListingsAndItsRoot) {
    Handle fileSystem(KIVO_FileSystemCreateWin32());
    Handle file(KIVO_FileSystemCreateFileObject(fileSystem.get(), fileUri.c_str()));
    Handle cursor(KIVO_FileSystemCreateFolderContentsCursor(fileSystem.get(), folderUri.c_str()));
    Handle plain(KIVO_FileSystemCreateVirtualFolderContentsCursor(fileSystem.get(), folderUri.c_str()));
    EXPECT_EQ(KIVO_ImageObject_IsValid(file.get()), 1);
    EXPECT_EQ(KIVO_ImageObject_IsValid(cursor.get()), 1);
    EXPECT_EQ(KIVO_ImageObject_IsValid(plain.get()), 1);
    Handle roots(KIVO_FileSystemCreateRootURIEnum(fileSystem.get()));
    EXPECT_EQ(takeText(KIVO_FileSystemRootURIGetNext(nullptr, roots.get())), L"shellid:/");
    EXPECT_EQ(KIVO_EnumHasMore(roots.get()), 0);
    EXPECT_TRUE(hasNoLastError());

    EXPECT_EQ(KIVO_FileSystemCreateFileObject(fileSystem.get(), (folderUri + L"missing.txt").c_str()), nullptr);
    EXPECT_EQ(LastError().type.str(), L"FileNotFoundError");
}

TEST_F(FileSystemExports, FileURIsComeBackInASCII) {
    Handle fileSystem(KIVO_FileSystemCreateWin32());
    EXPECT_EQ(takeText(KIVO_FileSystemWin32toFileURI(fileSystem.get(), L"file:///C:/\u00e9.txt")),
              L"file:///C:/%C3%A9.txt");
    EXPECT_TRUE(hasNoLastError());
    std::wstring desktop = takeText(KIVO_FileSystemWin32toFileURI(fileSystem.get(), L"shellid:/"));
    EXPECT_EQ(desktop.rfind(L"file:///C:/", 0), 0u) << desktop;

    EXPECT_EQ(takeText(KIVO_FileSystemWin32toFileURI(fileSystem.get(), L"http://x/y")), kNullText);
    EXPECT_EQ(LastError().message.str(), L"This type URI is not supported.");
}

TEST_F(FileSystemExports, TheUnguardedAnswersLeaveTheLastErrorAlone) {
    static_assert(std::is_same<decltype(KIVO_FileSystemIsFilesystemWin32(nullptr)), unsigned char>::value,
                  "a one-byte boolean");
    Handle fileSystem(KIVO_FileSystemCreateWin32());
    leaveALastError();
    const std::wstring before = LastError().message.str();
    EXPECT_EQ(KIVO_FileSystemIsFilesystemWin32(fileSystem.get()), 1);
    EXPECT_EQ(KIVO_FileSystemIsFilesystemWin32(nullptr), 1);
    const KIVO_BOOL available = KIVO_FileSystemIsImagingWin32Available();
    EXPECT_TRUE(available == 0 || available == 1);
    EXPECT_EQ(KIVO_FileSystemIsImagingWin32Available(), available);
    EXPECT_EQ(LastError().message.str(), before);
}

// Under Wine there is no Portable Devices manager: the probe says so, on a
// thread with COM and on one without, registering makes nothing, and a
// request for the file system itself fails with the manager's error.
TEST_F(FileSystemExports, WithoutPortableDevicesNoImagingFileSystemIsMade) {
    EXPECT_EQ(KIVO_FileSystemIsImagingWin32Available(), 0);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    EXPECT_EQ(KIVO_FileSystemIsImagingWin32Available(), 0);
    CoUninitialize();
    EXPECT_EQ(KIVO_FileSystemIsImagingWin32Available(), 0);

    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(1), 0);
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(0), 0);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_FALSE(served(L"wpd:/DCIM/#device"));
    EXPECT_EQ(fileObjectFailureOf(L"wpd:/DCIM/#device"), L"This type of URI ('wpd:/DCIM/#device') is not supported.");

    EXPECT_EQ(KIVO_FileSystemCreateImagingWin32(), nullptr);
    LastError failure;
    EXPECT_EQ(failure.type.str(), L"CWpdImagingError");
    std::wstring message = failure.message.str();
    EXPECT_EQ(message.rfind(L"error creating the portable Device manager", 0), 0u) << message;
    EXPECT_NE(message.find(L"HRESULT = REGDB_E_CLASSNOTREG (-2147221164)"), std::wstring::npos) << message;
    EXPECT_EQ(takeText(KIVO_FileSystemImagingWin32convertToSystemURI(L"wpd:/DCIM/a.jpg#device", 1)), kNullText);
    EXPECT_EQ(LastError().type.str(), L"CWpdImagingError");
    EXPECT_FALSE(served(L"wpd:/DCIM/#device"));
}

// Under Wine there is no Media Device Manager either: registering and
// creating fail with the device manager's error, each time anew, and no
// file system takes "wmd" URIs.
TEST_F(FileSystemExports, WithoutMediaDeviceManagerNoMediaPlayerFileSystemIsMade) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(KIVO_FileSystemRegisterWmdWin32ToFileSystemManager(), 0);
        LastError failure;
        EXPECT_EQ(failure.type.str(), L"CWMDeviceManager::CreateDeviceManager");
        std::wstring message = failure.message.str();
        EXPECT_EQ(message.rfind(L"Cannot create WMDM object.\nLine: ", 0), 0u) << message;
        EXPECT_NE(message.find(L"\nHRESULT = An error occurred. (-2147221164)\n"), std::wstring::npos) << message;

        EXPECT_EQ(KIVO_FileSystemCreateWmdWin32(), nullptr);
        EXPECT_EQ(LastError().message.str(), message);
        EXPECT_EQ(fileObjectFailureOf(L"wmd:/Music/#player"),
                  L"This type of URI ('wmd:/Music/#player') is not supported.");
        KIVO_CleanupGlobalInstances();
    }
}

} // namespace
