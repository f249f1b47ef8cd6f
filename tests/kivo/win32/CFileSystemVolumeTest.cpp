// Disk volumes against Wine's drive C: (a volume GUID name, no label), as a
// system without volume names sees them, and with a storage device of the
// test's own for the serial number.
#include "kivo/win32/CFileSystemVolume.h"

#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/Cast.h"
#include "kivo/IConstEnum.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CVolumeManager.h"
#include "kivo/win32/FakeStorageDevice.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::FakeStorageDevice;
using kivo::test::ScratchFolder;
using kivo::test::wideText;

namespace {

// The helpers make volumes over three sets of system functions: the real ones, a module that lacks
// the volume functions, and a fake library with known volumes. Tests that need exact names or
// mount paths use the fake, as those of the real system vary.
class CFileSystemVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        driveC = wideText(CVolumeManager().getVolumeNameForVolumeMountPoint(String(L"C:\\")));
        // A fatal failure here skips the test body, so tests can rely on driveC being a volume
        // GUID name.
        ASSERT_EQ(0u, driveC.find(L"\\\\?\\Volume{")) << driveC;
    }
    // Global objects made during one test must not reach the next.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    static P<IURI> uri(const wchar_t* text) { return CURI::create(String(text)); }

    static std::vector<std::wstring> mountURIsOf(IFileSystemVolume* volume) {
        std::vector<std::wstring> uris;
        // There is no step in the loop header because next() itself moves the enumeration on. The
        // URIs keep their order, which some tests compare exactly.
        for (P<IConstEnum> mounts = volume->getMountURIEnum(); mounts->hasMore();)
            uris.push_back(wideText(mounts->next()->toString()));
        return uris;
    }

    // The same volume as a system without GetVolumeNameForVolumeMountPointW
    // and the other run-time-bound functions sees it.
    static P<CFileSystemVolume> withoutVolumeNames(const wchar_t* idOrPath) {
        // The volume looks up its functions in the module it is given. The library user32.dll does
        // not export them, so each lookup fails as it would on a system without them.
        return make<CFileSystemVolume>(String(idOrPath), GetModuleHandleA("user32.dll"));
    }

    // The same volume over the tests' own volume functions (see
    // tests/volumes/FakeVolumeKernel.cpp).
    static P<CFileSystemVolume> withFakeVolumes(const wchar_t* idOrPath) {
        // Not freed here, because the volume returned goes on calling functions inside the
        // library.
        HMODULE fake = LoadLibraryA("kivo_fake_volumes.dll");
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(fake);
        return make<CFileSystemVolume>(String(idOrPath), fake);
    }

    // The name as the system gives it, with the closing backslash, in the form \\?\Volume{...}\.
    std::wstring driveC;
};

TEST_F(CFileSystemVolumeTest, IdsNameTheVolumeByItsGuidNameHoweverItWasMade) {
    const std::wstring id = L"osfs:" + driveC;
    // Cuts only the closing backslash. The id is expected to come back with it.
    const std::wstring withoutBackslash = id.substr(0, id.size() - 1);
    for (const std::wstring& made : {id, withoutBackslash, std::wstring(L"osfs:C:"), std::wstring(L"osfs:C:/"),
                                     std::wstring(L"C:\\")})
        EXPECT_EQ(id, wideText(CFileSystemVolume::create(stringOf(made))->getId())) << made;
}

TEST_F(CFileSystemVolumeTest, WithoutVolumeNamesTheIdIsTheMountPath) {
    // An id and a plain path are treated differently. Behind the osfs: prefix, a missing or
    // forward slash is made a closing backslash, so osfs:C: becomes osfs:C:\, while the bare path
    // C: gets only the prefix.
    struct Case {
        const wchar_t* made;
        const wchar_t* id;
    };
    const Case cases[] = {
        {L"osfs:C:", L"osfs:C:\\"},
        {L"osfs:C:/", L"osfs:C:\\"},
        {L"C:\\", L"osfs:C:\\"},
        // A mount path is taken as it is.
        {L"C:", L"osfs:C:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, wideText(withoutVolumeNames(c.made)->getId())) << c.made;
}

TEST_F(CFileSystemVolumeTest, AFolderThatIsNoMountPointKeepsItsPath) {
    ScratchFolder folder;
    // The system call that names a volume wants a mount point with a closing backslash, so the
    // path is given one. The folder is no mount point, and the id falls back to this path.
    const std::wstring path = folder.path() + L"\\";
    EXPECT_EQ(L"osfs:" + path, wideText(CFileSystemVolume::create(stringOf(path))->getId()));
}

TEST_F(CFileSystemVolumeTest, OnlyAPathThatIsNotThereAtAllIsNotFound) {
    // The fake system answers "path not found" for every path it does not
    // know, as Windows does for a missing one; Wine never does.
    ScratchFolder folder;
    const std::wstring path = folder.path() + L"\\";
    // The fake reports this folder as not found although it is on the disk. The volume must
    // therefore not take that answer alone as proof that the path is missing.
    EXPECT_EQ(L"osfs:" + path, wideText(withFakeVolumes(path.c_str())->getId()));
    // Same answer from the fake, but this folder really does not exist, so asking for the id
    // raises the error.
    EXPECT_THROW(withFakeVolumes((path + L"missing\\").c_str())->getId(), CFileNotFoundError);
    // A mount path without its closing backslash still finds volume d, and in the next check the
    // id of that volume gets its backslash back.
    EXPECT_EQ(L"osfs:\\\\?\\Volume{d}\\", wideText(withFakeVolumes(L"C:\\mnt\\data")->getId()));
    EXPECT_EQ(L"osfs:\\\\?\\Volume{d}\\", wideText(withFakeVolumes(L"osfs:\\\\?\\Volume{d}")->getId()));
}

TEST_F(CFileSystemVolumeTest, DriveCIsMountedAtItsRoot) {
    std::vector<std::wstring> uris = mountURIsOf(CFileSystemVolume::create(String(L"C:\\")).get());
    // Looks for the root among the URIs instead of comparing the whole list, since the system may
    // have the volume mounted elsewhere too.
    EXPECT_NE(uris.end(), std::find(uris.begin(), uris.end(), L"file:///C:/"));

    // Wine names no volume by its GUID path, so a volume made from its id
    // finds no mount points there; Windows gives the name back.
    P<CFileSystemVolume> fromId = CFileSystemVolume::create(stringOf(L"osfs:" + driveC));
    uris = mountURIsOf(fromId.get());
    // A null volume name shows that the system did not recognise the GUID path, so this decides
    // which of the two outcomes to expect.
    if (fromId->getVolumeName()->isNull())
        EXPECT_TRUE(uris.empty());
    else
        EXPECT_NE(uris.end(), std::find(uris.begin(), uris.end(), L"file:///C:/"));
}

TEST_F(CFileSystemVolumeTest, MountURIsAreTheSystemsMountPathsAsFolders) {
    struct Case {
        const wchar_t* made;
        std::vector<std::wstring> uris;
    };
    // Volume d has two mounts, and both come back in the system's order whether the volume was
    // made from its id or from one of its mount paths. Volume e is mounted nowhere, which gives an
    // empty list and no error.
    const Case cases[] = {
        {L"osfs:\\\\?\\Volume{d}\\", {L"file:///C:/mnt/data/", L"file:///D:/"}},
        {L"C:\\mnt\\data\\", {L"file:///C:/mnt/data/", L"file:///D:/"}},
        {L"osfs:\\\\?\\Volume{c}", {L"file:///C:/"}},
        {L"osfs:\\\\?\\Volume{e}\\", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.uris, mountURIsOf(withFakeVolumes(c.made).get())) << c.made;
    // A failing query must stay distinct from a volume without mounts, so it raises an error where
    // e gives an empty list.
    EXPECT_THROW(withFakeVolumes(L"osfs:\\\\?\\Volume{f}\\")->getMountURIEnum(), CError);
}

TEST_F(CFileSystemVolumeTest, WithoutTheSystemsMountPathsTheDrivesOfTheSameVolumeStandIn) {
    // This library offers volume names but not the call that lists mount paths, so the volume has
    // to compare its own name with the name of each drive.
    HMODULE namesOnly = LoadLibraryA("kivo_fake_volume_names.dll");
    ASSERT_TRUE(namesOnly);
    struct Case {
        const wchar_t* made;
        std::vector<std::wstring> uris;
    };
    // Only drive roots can be found this way. A volume mounted in a folder alone gives an empty
    // list, not an error.
    const Case cases[] = {
        {L"osfs:\\\\?\\Volume{c}\\", {L"file:///C:/"}},
        {L"C:\\", {L"file:///C:/"}},
        // Mounted at no drive root.
        {L"osfs:\\\\?\\Volume{d}\\", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.uris, mountURIsOf(make<CFileSystemVolume>(String(c.made), namesOnly).get())) << c.made;
}

TEST_F(CFileSystemVolumeTest, WithoutVolumeNamesTheMountURIIsTheDriveRootOfThePath) {
    EXPECT_EQ(std::vector<std::wstring>{L"file:///C:/"}, mountURIsOf(withoutVolumeNames(L"C:\\").get()));
    // Only the exact drive root counts.
    EXPECT_TRUE(mountURIsOf(withoutVolumeNames(L"c:\\").get()).empty());
    // The path is kept as C: without a closing backslash, so it does not count as a root.
    EXPECT_TRUE(mountURIsOf(withoutVolumeNames(L"C:").get()).empty());
}

TEST_F(CFileSystemVolumeTest, DriveCHasNoLabelButFreeSpace) {
    // The same drive by its id, by its path and without volume names. The answers must not depend
    // on how the volume was made.
    for (P<CFileSystemVolume> volume :
         {CFileSystemVolume::create(stringOf(L"osfs:" + driveC)), CFileSystemVolume::create(String(L"C:\\")),
          withoutVolumeNames(L"C:\\")}) {
        String label = volume->getLabel();
        // A missing label is an empty string, not the null string, and callers can tell the two
        // apart, so both checks are needed.
        EXPECT_FALSE(label->isNull());
        EXPECT_EQ(L"", wideText(label));
        // Only compared with zero, as the amount can change while the tests run. The space
        // available to the caller can be the smaller one where quotas apply.
        EXPECT_GT(volume->getFreeSpace(), 0u);
        EXPECT_GT(volume->getFreeSpaceAvailableToCaller(), 0u);
    }
}

TEST_F(CFileSystemVolumeTest, AVolumeThatIsNotThereFailsWithTheSystemsError) {
    // Made outside the checks below, because creating a volume that does not exist succeeds. The
    // error comes only when the volume is asked something.
    P<CFileSystemVolume> volume = CFileSystemVolume::create(String(L"osfs:\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\"));
    EXPECT_THROW(volume->getLabel(), CError);
    EXPECT_THROW(volume->getFreeSpace(), CError);
    EXPECT_THROW(volume->getFreeSpaceAvailableToCaller(), CError);
}

TEST_F(CFileSystemVolumeTest, WinesDeviceTreeNamesNoDevice) {
    for (P<CFileSystemVolume> volume :
         {CFileSystemVolume::create(String(L"C:\\")), withoutVolumeNames(L"C:\\")}) {
        String name = volume->getDeviceName();
        // As with the label, finding no device is an empty name and not a null one or an error.
        EXPECT_FALSE(name->isNull());
        EXPECT_EQ(L"", wideText(name));
    }
}

TEST_F(CFileSystemVolumeTest, DriveQuestionsAnswerForTheDriveOfTheURIGiven) {
    // Made for another path: the URI decides.
    P<CFileSystemVolume> volume = CFileSystemVolume::create(String(L"Z:\\"));
    // A root, a file deep below it and a drive without a closing slash: only the drive part of the
    // URI matters.
    for (const wchar_t* text : {L"file:///C:/", L"file:///C:/windows/system32/kernel32.dll", L"file:///C:"}) {
        P<IURI> u = uri(text);
        EXPECT_EQ(uint32_t(DRIVE_FIXED), volume->getDriveType(u.get())) << text;
        EXPECT_FALSE(volume->isRemote(u.get())) << text;
        EXPECT_FALSE(volume->isCDROM(u.get())) << text;
    }
    // A drive that does not exist gets an answer of its own here and raises no error.
    EXPECT_EQ(uint32_t(DRIVE_NO_ROOT_DIR), volume->getDriveType(uri(L"file:///Q:/x.txt").get()));
}

TEST_F(CFileSystemVolumeTest, AURIWithAHostIsRemoteAndHasNoDrive) {
    P<CFileSystemVolume> volume = CFileSystemVolume::create(String(L"C:\\"));
    // Stands in for the storage device and counts the calls made to it, which the last check of
    // this test relies on.
    FakeStorageDevice device;
    for (const wchar_t* text : {L"file://server/share/doc.txt", L"file://server/"}) {
        P<IURI> u = uri(text);
        EXPECT_TRUE(volume->isRemote(u.get())) << text;
        // Zero is DRIVE_UNKNOWN, not DRIVE_REMOTE, so code that looks for network locations has to
        // ask isRemote and not the drive type.
        EXPECT_EQ(0u, volume->getDriveType(u.get())) << text;
        EXPECT_FALSE(volume->isCDROM(u.get())) << text;
        EXPECT_FALSE(volume->isRemovable(u.get())) << text;
        EXPECT_TRUE(volume->getPhysicalSerialNumber(u.get())->isNull()) << text;
    }
    // Neither the removable question nor the serial number may try to open a device for a URI with
    // a host.
    EXPECT_EQ(0, device.calls);
}

TEST_F(CFileSystemVolumeTest, SerialNumberAndRemovableBusAreThoseOfTheURIsDrive) {
    FakeStorageDevice device;
    // The leading blanks are skipped and the hex pairs 4A 4B 4C 4D read as JKLM. Swapping the two
    // characters of each pair then gives KJML, the serial number expected below.
    device.setSerialNumber("  4A4B4C4D");
    device.busType = BusTypeUsb;
    // Made for Z: while the URI names C:, so the answers can only come from the drive of the URI.
    P<CFileSystemVolume> volume = withoutVolumeNames(L"Z:\\");
    P<IURI> u = uri(L"file:///C:/data/x.txt");
    EXPECT_EQ(L"KJML", wideText(volume->getPhysicalSerialNumber(u.get())));
    EXPECT_TRUE(volume->isRemovable(u.get()));
    // The same volume answers differently after this change, so the bus type has to be queried on
    // each call and not remembered.
    device.busType = BusTypeSata;
    EXPECT_FALSE(volume->isRemovable(u.get()));

    // A drive the system does not open raises the storage-query error.
    EXPECT_THROW(volume->getPhysicalSerialNumber(uri(L"file:///Q:/x.txt").get()), CError);
}

TEST_F(CFileSystemVolumeTest, WinesDriveCAnswersTheStorageQuestions) {
    P<CFileSystemVolume> volume = CFileSystemVolume::create(String(L"C:\\"));
    P<IURI> u = uri(L"file:///C:/windows/");
    // Whether the drive is removable depends on the machine, so only the absence of an error is
    // checked.
    EXPECT_NO_THROW(volume->isRemovable(u.get()));
    EXPECT_FALSE(volume->getPhysicalSerialNumber(u.get())->isNull());
}

TEST_F(CFileSystemVolumeTest, URIsOfOtherSchemesAreNotSupported) {
    P<CFileSystemVolume> volume = CFileSystemVolume::create(String(L"C:\\"));
    // The first and last texts contain C: but are no file URIs, so a drive letter somewhere in the
    // text is not enough.
    for (const wchar_t* text : {L"http://server/C:/x.txt", L"wpd:/x#device", L"C:/x.txt"}) {
        P<IURI> u = uri(text);
        EXPECT_THROW(volume->getDriveType(u.get()), CURITypeNotSupportedError) << text;
        EXPECT_THROW(volume->isCDROM(u.get()), CURITypeNotSupportedError) << text;
        EXPECT_THROW(volume->isRemovable(u.get()), CURITypeNotSupportedError) << text;
        EXPECT_THROW(volume->getPhysicalSerialNumber(u.get()), CURITypeNotSupportedError) << text;
    }
    // A null URI is reported with the same error as a foreign scheme and must not be dereferenced.
    EXPECT_THROW(volume->getDriveType(nullptr), CURITypeNotSupportedError);
    EXPECT_THROW(volume->isRemote(nullptr), CURITypeNotSupportedError);
}

TEST_F(CFileSystemVolumeTest, DriveRootOfAFileURIIsItsTopFolder) {
    struct Case {
        const wchar_t* uri;
        const wchar_t* root;  // null: the null string
    };
    const Case cases[] = {
        {L"file:///C:/", L"C:\\"},
        {L"file:///C:/a/b/c.txt", L"C:\\"},
        {L"file:///D:/a/", L"D:\\"},
        {L"file:///", nullptr},
        {L"file://server/share/x.txt", L"\\\\server\\share\\"},
    };
    for (const Case& c : cases) {
        String root = CFileSystemVolume::getDriveRootPath(uri(c.uri).get());
        // Null roots go to a check of their own, because comparing a null character pointer with a
        // std::wstring is undefined.
        if (c.root)
            EXPECT_EQ(c.root, wideText(root)) << c.uri;
        else
            EXPECT_TRUE(root->isNull()) << c.uri;
    }
}

TEST_F(CFileSystemVolumeTest, IsAWindowsVolume) {
    // Held through the general interface, so the cast has to find the Windows one at run time, as
    // a caller that knows only IFileSystemVolume would.
    P<IFileSystemVolume> volume = CFileSystemVolume::create(String(L"C:\\"));
    EXPECT_TRUE(cast<IWin32FileSystemVolume>(volume.get(), true));
}

} // namespace
