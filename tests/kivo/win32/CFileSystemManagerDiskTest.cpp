// The file-system manager's copies and moves on a scratch folder, with the
// Windows file system doing the disk work: moved sources go to the recycle
// bin, a folder is never moved into itself, and a failed stream copy leaves
// no partial file on the disk. Beside it, the device file systems, which
// reach no device yet, join the manager without disturbing it.
#include "kivo/CFileSystemManager.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CURI.h"
#include "kivo/IStreamManager.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/NativePath.h"
#include "kivo/filesystem/wmd/win32/CWMDFileSystem.h"
#include "kivo/imaging/win32/CImaging.h"
#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/CWpdSimulator.h"

#include "kivo/CFakeFileSystem.h"
#include "kivo/TestText.h"
#include "kivo/win32/CDiskItemsFileSystem.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivotest::CDiskItemsFileSystem;
using kivotest::CFakeFileSystem;

namespace {

using Calls = std::vector<std::wstring>;

const std::vector<uint8_t> kBytes = {1, 2, 3, 4, 5};

// Gives each test a manager with one file system, which works on the real disk and records the
// calls it gets in disk->calls. Tests can thus check both the files that result and the order in
// which the manager asked for the work.
class CFileSystemManagerDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Global objects such as the stream manager outlive a single test. Clearing them before
        // and after keeps a stream factory added by one test out of the next.
        CGlobalObjFactory::getFactory().cleanup();
        manager = make<CFileSystemManager>();
        disk = make<CDiskItemsFileSystem>();
        manager->addFileSystem(disk);
    }
    void TearDown() override {
        // The manager and the disk file system are let go before the global objects are cleared,
        // so that whatever they do on release still finds those objects in place.
        manager = nullptr;
        disk = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    static P<IURI> uriOf(const std::wstring& path) { return toUri(String::fromWChar(path.c_str())); }
    static P<IURI> folderUriOf(const std::wstring& path) { return uriOf(path + L"\\"); }
    static bool isFolder(const std::wstring& path) {
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    ScratchFolder folder;
    P<CFileSystemManager> manager;
    P<CDiskItemsFileSystem> disk;
};

} // namespace

TEST_F(CFileSystemManagerDiskTest, MovedFileIsCopiedByTheDiskAndItsSourceRecycled) {
    std::wstring source = folder.write(L"source.bin", kBytes);
    std::wstring target = folder.file(L"target.bin");
    manager->moveFile(uriOf(source), uriOf(target), false);

    EXPECT_EQ(ScratchFolder::read(target), kBytes);
    EXPECT_FALSE(ScratchFolder::exists(source));
    // The order is the point: the source may go to the recycle bin only once the copy is done, or
    // a failed copy would cost the user the file.
    EXPECT_EQ(disk->calls, (Calls{L"copyFile target.bin", L"deleteFile to recycle bin source.bin"}));
}

TEST_F(CFileSystemManagerDiskTest, MovedFolderArrivesWholeAndItsSourceIsRecycled) {
    std::wstring source = folder.file(L"from");
    CreateDirectoryW(source.c_str(), nullptr);
    CreateDirectoryW(folder.file(L"from\\inner").c_str(), nullptr);
    folder.write(L"from\\one.bin", kBytes);
    // The content differs from one.bin, so a mix-up between the outer and the inner file would
    // show.
    folder.write(L"from\\inner\\two.bin", {9});
    std::wstring target = folder.file(L"to");

    manager->moveFolder(folderUriOf(source), folderUriOf(target), false);
    EXPECT_EQ(ScratchFolder::read(target + L"\\one.bin"), kBytes);
    EXPECT_EQ(ScratchFolder::read(target + L"\\inner\\two.bin"), (std::vector<uint8_t>{9}));
    EXPECT_FALSE(ScratchFolder::exists(source));
    // Only the last call is compared. The recycling has to follow all the copying, however many
    // steps that took.
    EXPECT_EQ(disk->calls.back(), L"deleteNonEmptyFolder to recycle bin from");
}

TEST_F(CFileSystemManagerDiskTest, FolderIsNeverMovedIntoItselfOrItsParent) {
    // The targets tried below are the folder itself, the same folder in other case, an existing
    // folder inside it, and one inside it that does not exist yet.
    std::wstring source = folder.file(L"keep");
    CreateDirectoryW(source.c_str(), nullptr);
    CreateDirectoryW(folder.file(L"keep\\inner").c_str(), nullptr);
    folder.write(L"keep\\inner\\kept.bin", kBytes);
    // Windows names are the same whatever their case.
    for (const std::wstring& target :
         {source, folder.file(L"KEEP"), folder.file(L"keep\\inner"), folder.file(L"keep\\new\\deeper")}) {
        EXPECT_THROW(manager->moveFolder(folderUriOf(source), folderUriOf(target), true), CInvalidArgError) << target;
    }
    // The opposite direction: keep\inner is to become keep, the folder that contains it.
    EXPECT_THROW(manager->moveFolder(folderUriOf(folder.file(L"keep\\inner")), folderUriOf(source), true),
                 CInvalidArgError);
    EXPECT_EQ(ScratchFolder::read(folder.file(L"keep\\inner\\kept.bin")), kBytes);
    // No folder was created and no call was recorded, so the refusal comes before any disk work
    // and not halfway through a copy.
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"keep\\new")));
    EXPECT_TRUE(disk->calls.empty());
}

TEST_F(CFileSystemManagerDiskTest, FailedStreamCopyLeavesNoPartOnTheDisk) {
    P<CFakeFileSystem> device = make<CFakeFileSystem>(L"wpd");
    device->addItem(L"/unplugged.jpg", L"unplugged.jpg", std::vector<uint8_t>(200000, 7), true);
    manager->addFileSystem(device);
    // The manager alone is not enough: the stream manager needs the device as a factory to open
    // streams for its "wpd" URIs.
    getGlobalInstance<IStreamManager>()->addStreamFactory(device.get());
    std::wstring target = folder.file(L"unplugged.jpg");

    try {
        manager->copyFile(CURI::create(String("wpd:///unplugged.jpg")), uriOf(target), false, nullptr);
        // Reached only if copyFile returns normally. The try block is used instead of EXPECT_THROW
        // because the message of the error is checked too.
        ADD_FAILURE() << "a failing copy succeeded";
    } catch (const CError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"device gone");
    }
    EXPECT_FALSE(ScratchFolder::exists(target));
    // The disk is asked first and the stream copy follows. The unfinished target is then deleted
    // outright; a recycled one would be recorded as "deleteFile to recycle bin".
    EXPECT_EQ(disk->calls, (Calls{L"copyFile unplugged.jpg", L"deleteFile unplugged.jpg"}));
}

TEST_F(CFileSystemManagerDiskTest, DeviceFileSystemsWithoutDevicesLeaveTheManagerWhole) {
    struct Listener : CObject, virtual IFileSystemVolumeListener {
        void onVolumeAdded(IFileSystem*, const IURI*) override {}
        void onVolumeRemoved(IFileSystem*, const IURI*) override {}
    };
    test::CWpdSimulator wpd;
    test::CWmdmSimulator wmdm;
    // Holds pointers to both simulators, so they are declared first and destroyed last. The device
    // file systems are made only after these services are in place.
    test::CSimulatedDeviceServices devices(&wpd, &wmdm);
    manager->addFileSystem(make<imaging::win32::CImaging>());
    manager->addFileSystem(make<filesystem::wmd::win32::CWMDFileSystem>());
    P<Listener> listener = make<Listener>();
    manager->addVolumeListener(listener);

    // The single root belongs to the disk file system; the two device file systems add none while
    // no device is there.
    EXPECT_EQ(manager->createRootURIEnum()->getCount(), 1);
    EXPECT_FALSE(manager->getVolumeIDEnum(String("wmd"))->hasMore());
    EXPECT_FALSE(manager->isVolumeID(String("wmdfs:player")));
    EXPECT_TRUE(manager->isVolumeID(String("osfs:C:\\")));
    EXPECT_FALSE(manager->isVirtualURI(CURI::create(String("wpd:///DCIM/"))));
    // With no device to serve the URI the result is a null enumeration, not an error.
    EXPECT_EQ(manager->createTraceFromRootEnum(CURI::create(String("wmd:///Music/"))).get(), nullptr);
    // Removing and adding again checks that a removed listener can be registered once more, and
    // leaves one in place for the teardown below.
    manager->removeVolumeListener(listener);
    manager->addVolumeListener(listener);
    // Destroyed with a listener still in place, it leaves every file system.
    manager = nullptr;
}
