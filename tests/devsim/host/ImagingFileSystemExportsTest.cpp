// The exports a host browses, sizes, deletes and creates folders with, on a
// simulated phone behind the imaging file system of the test build.
#include "capi/HostTestSupport.h"
#include "devsim/DeviceSimulatorExports.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {
namespace {

// The tests address objects by name or by id. In the tree that addPhoneTree builds,
// /Phone/DCIM/IMG_0001.JPG is /s1/o1/o2 and /Card/Music/song.mp3 is /s2/o6/o7, so s1 and s2 are
// the storages.
const wchar_t* const kPhone = L"\\\\?\\usb#vid_0001&pid_0002#ABC 123#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";

// The URI of a path on the phone as the library writes it.
std::wstring onPhone(const wchar_t* path) {
    Handle uri(KIVO_IURI_CreateUri4(L"wpd", path, L"", nullptr, nullptr, nullptr, kPhone));
    return takeHandleText(KIVO_IURI_toString(uri.get()));
}

// Advances before it reads, so a cursor that already stands on an entry leaves that entry out of
// the result.
std::vector<std::wstring> namesOf(KIVO_HANDLE cursor) {
    std::vector<std::wstring> names;
    while (KIVO_FileObjectCursorNext(cursor))
        names.push_back(takeText(KIVO_FileObjectGetName(cursor)));
    return names;
}

class ImagingFileSystemExports : public ::testing::Test {
protected:
    // The constructor runs before SetUp, so the phone and its tree are in place when the file
    // system is registered.
    ImagingFileSystemExports() : m_wpd(kivoSimulatedWpd()) { addPhoneTree(*m_wpd, kPhone); }
    // Registers with 0, which makes objects report their URIs in the id form that the tests
    // expect. If this assertion fails, gtest skips the test body but still calls TearDown.
    void SetUp() override { ASSERT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(0), 1); }
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    CWpdSimulator* m_wpd;
};

TEST_F(ImagingFileSystemExports, TheConversionsTurnNamesIntoIdsAndBack) {
    EXPECT_EQ(takeText(KIVO_FileSystemImagingWin32convertToSystemURI(onPhone(L"/Phone/DCIM/IMG_0001.JPG").c_str(), 0)),
              onPhone(L"/s1/o1/o2"));
    // The trailing slash that marks a folder survives the conversion, here from /s1/o1/ to
    // /Phone/DCIM/.
    EXPECT_EQ(takeText(KIVO_FileSystemImagingWin32convertToHumanReadableURI(onPhone(L"/s1/o1/").c_str(), 0)),
              onPhone(L"/Phone/DCIM/"));
    // A name that isn't on the device can't be converted: with 0 the answer is null, with 1 the
    // input itself. Neither counts as an error.
    EXPECT_EQ(takeText(KIVO_FileSystemImagingWin32convertToSystemURI(onPhone(L"/Phone/Nothing").c_str(), 0)),
              kNullText);
    EXPECT_EQ(takeText(KIVO_FileSystemImagingWin32convertToSystemURI(onPhone(L"/Phone/Nothing").c_str(), 1)),
              onPhone(L"/Phone/Nothing"));
    // An empty URI gives null even when the input is asked for.
    EXPECT_EQ(takeText(KIVO_FileSystemImagingWin32convertToHumanReadableURI(L"", 1)), kNullText);
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(ImagingFileSystemExports, TheManagersCursorListsAFolderAndItsSubFolders) {
    // The pattern keeps nothing out here: the JPG, the exif file and the folder Empty are all
    // listed in spite of *.png.
    Handle cursor(KIVO_FileSystemManagerCreateFolderContentsCursor(onPhone(L"/Phone/DCIM/").c_str(), L"*.png"));
    ASSERT_NE(cursor.get(), nullptr);
    ASSERT_EQ(KIVO_FileObjectCursorNext(cursor.get()), 1);
    EXPECT_EQ(takeText(KIVO_FileObjectGetURI(cursor.get())), onPhone(L"/s1/o1/o2"));
    EXPECT_EQ(KIVO_FileObjectCursorGetAttributes(cursor.get()), 0);
    // The cursor already stands on IMG_0001.JPG, so only the two entries after it are collected.
    EXPECT_EQ(namesOf(cursor.get()), (std::vector<std::wstring>{L"IMG_0002.exif", L"Empty"}));

    Handle root(KIVO_FileSystemManagerCreateVirtualFolderContentsCursor(onPhone(L"/").c_str()));
    ASSERT_EQ(KIVO_FileObjectCursorNext(root.get()), 1);
    // The sub-folder cursor is made from the entry the root cursor stands on, so the step before
    // it must have succeeded. That first entry is the Phone storage.
    Handle storage(KIVO_FileObjectCursorCreateSubFolderCursor(root.get()));
    EXPECT_EQ(namesOf(storage.get()), (std::vector<std::wstring>{L"DCIM", L"report.txt"}));
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(ImagingFileSystemExports, FileObjectsAndExistenceFollowTheDevice) {
    Handle song(KIVO_FileSystemManagerGetFileObject(onPhone(L"/Card/Music/song.mp3").c_str()));
    ASSERT_NE(song.get(), nullptr);
    EXPECT_EQ(takeText(KIVO_FileObjectGetName(song.get())), L"song.mp3");
    EXPECT_EQ(KIVO_FileObjectGetType(song.get()), 0);
    // Found by its names but reported by its ids, because SetUp registered with 0.
    EXPECT_EQ(takeText(KIVO_FileObjectGetURI(song.get())), onPhone(L"/s2/o6/o7"));
    // Registered for the human-readable form, the same object reports it.
    EXPECT_EQ(KIVO_FileSystemRegisterImagingWin32ToFileSystemManager(1), 1);
    EXPECT_EQ(takeText(KIVO_FileObjectGetURI(song.get())), onPhone(L"/Card/Music/song.mp3"));

    EXPECT_EQ(KIVO_FileSystemManagerGetFileObject(onPhone(L"/Phone/nothing.txt").c_str()), nullptr);
    EXPECT_EQ(KIVO_FileSystemManagerFileExists(onPhone(L"/s1/o5").c_str()), 1);
    EXPECT_EQ(KIVO_FileSystemManagerFileExists(onPhone(L"/Phone/nothing.txt").c_str()), 0);
    // The trailing slash decides what is asked: without it DCIM is looked up as a file and not
    // found, with it the folder exists.
    EXPECT_EQ(KIVO_FileSystemManagerFileExists(onPhone(L"/Phone/DCIM").c_str()), 0);
    EXPECT_EQ(KIVO_FileSystemManagerFolderExists(onPhone(L"/Phone/DCIM/").c_str()), 1);
    EXPECT_EQ(KIVO_FileSystemManagerGetAvailableSpaceInFolder(onPhone(L"/Phone/DCIM/").c_str()), 123456u);
    // The answer isn't always a byte count: for the card it is the highest 64-bit value, so a
    // caller must check for that before calculating with it.
    EXPECT_EQ(KIVO_FileSystemManagerGetAvailableSpaceInFolder(onPhone(L"/Card/Music/").c_str()), UINT64_MAX);
}

TEST_F(ImagingFileSystemExports, TheSystemHubDeletesAndCreatesFoldersOnTheDevice) {
    EXPECT_EQ(KIVO_ISYSTEM_DeleteFile(onPhone(L"/Card/Music/song.mp3").c_str()), 1);
    EXPECT_FALSE(m_wpd->hasObject(kPhone, L"o7"));
    EXPECT_EQ(KIVO_ISYSTEM_DeleteNonEmptyFolder(onPhone(L"/Phone/DCIM/").c_str()), 1);
    // o2 is the picture inside DCIM; deleting the folder has to take its contents along.
    EXPECT_FALSE(m_wpd->hasObject(kPhone, L"o2"));
    KIVO_ISYSTEM_CreateFolder(onPhone(L"/Phone/New/").c_str(), 1);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_FALSE(m_wpd->childNamed(kPhone, L"s1", L"New").empty());

    // The last argument decides about a folder that is already there: 1 makes it an error, 0
    // accepts it. The outcome is read from the last error.
    KIVO_ISYSTEM_CreateFolder(onPhone(L"/Phone/New/").c_str(), 1);
    LastError exists;
    EXPECT_EQ(exists.type.str(), L"CImaging::createFolder");
    EXPECT_EQ(exists.message.str().rfind(L"The folder does already exist.", 0), 0u);
    KIVO_ISYSTEM_CreateFolder(onPhone(L"/Phone/New/").c_str(), 0);
    EXPECT_TRUE(hasNoLastError());
}

// A missing file counts as deleted only if the device could be opened to look for it. Otherwise
// the same request answers 0, as its absence isn't known.
TEST_F(ImagingFileSystemExports, DeletingNothingSucceedsOnlyOnADeviceThatCouldBeAsked) {
    EXPECT_EQ(KIVO_ISYSTEM_DeleteFile(onPhone(L"/Phone/nothing.txt").c_str()), 1);
    // Given without a skip or a count, so the failure holds for both deletes below until
    // clearFailures ends it. The simulator outlives the test, so the script has to be cleared
    // here.
    m_wpd->failCall(L"IPortableDevice::Open", E_FAIL);
    EXPECT_EQ(KIVO_ISYSTEM_DeleteFile(onPhone(L"/Phone/nothing.txt").c_str()), 0);
    EXPECT_EQ(KIVO_ISYSTEM_DeleteFile(onPhone(L"/Card/Music/song.mp3").c_str()), 0);
    m_wpd->clearFailures();
    // The refused delete must not have touched the song.
    EXPECT_TRUE(m_wpd->hasObject(kPhone, L"o7"));
}

// A progress callback that returns 0 tells the copy to stop.
unsigned char KIVO_CALL stopAtOnce(KIVO_UINT64, KIVO_UINT64) {
    return 0;
}

TEST_F(ImagingFileSystemExports, FilesAreCopiedOntoTheDeviceAndOffItAgain) {
    ScratchFolder folder;
    std::wstring source = takeText(KIVO_NativePathToUri(folder.write(L"photo.jpg", {1, 2, 3, 4, 5}).c_str()));
    const std::wstring target = onPhone(L"/Phone/DCIM/photo.jpg");
    KIVO_ISYSTEM_CopyFile(source.c_str(), target.c_str(), 0, nullptr);
    EXPECT_TRUE(hasNoLastError());
    // The new object's id isn't known beforehand, so it is looked up by its name under o1, the
    // DCIM folder.
    std::wstring id = m_wpd->childNamed(kPhone, L"o1", L"photo.jpg");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(m_wpd->data(kPhone, id.c_str()), std::string("\1\2\3\4\5"));

    // The same copy again: with 0 as the third argument an existing target is an error and isn't
    // overwritten.
    KIVO_ISYSTEM_CopyFile(source.c_str(), target.c_str(), 0, nullptr);
    LastError exists;
    EXPECT_EQ(exists.type.str(), L"CImaging::copyFile");
    EXPECT_EQ(exists.message.str().rfind(L"Target file \"", 0), 0u) << exists.message.str();

    // A stopped copy leaves nothing behind.
    KIVO_ISYSTEM_CopyFile(source.c_str(), onPhone(L"/Phone/DCIM/stopped.jpg").c_str(), 0, stopAtOnce);
    // Stopping through the callback isn't reported as an error, so the missing target is the only
    // sign of it.
    EXPECT_TRUE(hasNoLastError());
    EXPECT_TRUE(m_wpd->childNamed(kPhone, L"o1", L"stopped.jpg").empty());

    std::wstring back = takeText(KIVO_NativePathToUri(folder.file(L"back.mp3").c_str()));
    // The other direction: the source is named on the device and the target is a file URI in the
    // scratch folder.
    KIVO_ISYSTEM_CopyFile(onPhone(L"/Card/Music/song.mp3").c_str(), back.c_str(), 0, nullptr);
    EXPECT_TRUE(hasNoLastError());
    std::vector<uint8_t> bytes = ScratchFolder::read(folder.file(L"back.mp3"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "mp3 bytes");
}

} // namespace
} // namespace test
} // namespace kivo
