// The file-system operations of the imaging file system on a simulated phone.
#include "kivo/imaging/win32/CImaging.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IIconFactory.h"
#include "kivo/NextString.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/win32/CWpdRootFileObject.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"

#include <string>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kCamera;
using test::kPhone;
using test::kStick;
using test::raisedBy;
using test::wideText;

// A null URI becomes "(null)", so a missing result shows up as a readable mismatch, and the case
// table with a null URI can still print its row.
std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toASCIIString()) : L"(null)";
}

// makeDeviceURI takes the path first and the device second; this helper turns the order round so
// that calls read from device to path.
P<IURI> on(const wchar_t* device, const wchar_t* path) {
    return makeDeviceURI(String(path), String(device));
}

P<IURI> onPhone(const wchar_t* path) {
    return on(kPhone, path);
}

// Reads the cursor to its end, so it can be listed only once. next() must come before the first
// getName(), as it moves onto an entry and tells whether there is one.
std::vector<std::wstring> namesOf(IFileObjectCursor& cursor) {
    std::vector<std::wstring> names;
    while (cursor.next())
        names.push_back(wideText(cursor.getName()));
    return names;
}

// Gives each test a phone holding a small object tree, a plain drive, and the shared imaging
// instance from the global factory. Objects on the phone can be addressed by id (/s1/o1/) or by
// name (/Phone/DCIM/), and the tests use both forms for the same objects.
class CImagingOperationsTest : public test::SimulatedWpdTest {
protected:
    // The devices are added before the instance is fetched, so that its construction already finds
    // them.
    CImagingOperationsTest() {
        test::addPhoneTree(m_wpd, kPhone);
        m_wpd.addDevice(kStick);
        m_imaging = getGlobalInstance<IImaging>();
    }
    // The test's own reference has to go first: cleanup() can destroy the instance only when
    // nobody else holds it, and that must happen while the simulator still exists.
    ~CImagingOperationsTest() override {
        m_imaging = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    // A running total, so a test compares two readings instead of expecting a fixed number.
    int opens() const { return m_wpd.callCount(L"IPortableDevice::Open"); }

    P<IImaging> m_imaging;
};

// Hiding affects what is enumerated, not what can be asked for by id: the stick is a valid volume
// throughout, yet is missing from the enumerations until the flag is turned off.
TEST_F(CImagingOperationsTest, VolumesAreTheDevicesAndPlainDrivesStayHiddenFromTheEnumerations) {
    EXPECT_TRUE(m_imaging->isVolumeID(String(kPhone)));
    EXPECT_TRUE(m_imaging->isVolumeID(String(kStick)));
    EXPECT_FALSE(m_imaging->isVolumeID(String("osfs:C:")));
    P<IFileSystemVolume> phone = m_imaging->getVolume(String(kPhone));
    ASSERT_TRUE(phone);
    EXPECT_EQ(wideText(phone->getLabel()), L"Phone X");
    EXPECT_TRUE(m_imaging->getVolume(String(kStick)));
    EXPECT_EQ(m_imaging->getVolume(String("osfs:C:")).get(), nullptr);
    EXPECT_EQ(wideText(m_imaging->getVolumeFromURI(onPhone(L"/s1/o1/"))->getId()), kPhone);
    EXPECT_EQ(m_imaging->getVolumeFromURI(CURI::create(String("wpd:///s1/"))).get(), nullptr);
    EXPECT_EQ(m_imaging->getVolumeFromURI(CURI::create(String("file:///C:/"))).get(), nullptr);

    // The scheme does not narrow the result: even "osfs" and the empty string list the phone.
    for (const char* scheme : {"wpd", "osfs", ""}) {
        P<IConstEnum> ids = m_imaging->getVolumeIDEnum(String(scheme));
        ASSERT_TRUE(ids->hasMore()) << scheme;
        EXPECT_EQ(wideText(nextString(ids)), kPhone);
        EXPECT_FALSE(ids->hasMore());
    }
    m_imaging->setHideMassStorageDevices(false);
    std::vector<std::wstring> roots;
    for (P<IConstEnum> uris = m_imaging->createRootURIEnum(); uris->hasMore();) {
        // The enumeration hands out IBase, so the URI is reached by a cast. root holds the
        // reference while the raw pointer uri is in use.
        PC<IBase> root = uris->next();
        auto uri = dynamic_cast<const IURI*>(root.get());
        roots.push_back(uri ? wideText(uri->toASCIIString()) : L"(null)");
    }
    EXPECT_EQ(roots, (std::vector<std::wstring>{textOf(onPhone(L"/")), textOf(on(kStick, L"/"))}));
}

TEST_F(CImagingOperationsTest, FixedAnswers) {
    EXPECT_EQ(textOf(m_imaging->getIconURI()), textOf(getGlobalInstance<IIconFactory>()->getStockIconURI(6)));
    EXPECT_EQ(m_imaging->createTraceFromRootEnum(onPhone(L"/s1/")).get(), nullptr);
    EXPECT_FALSE(m_imaging->isVirtualURI(onPhone(L"/s1/")));
    // The call raises instead of returning null, and the text carries the method's name.
    test::Raised raised = raisedBy([&] { m_imaging->getFileInformation(onPhone(L"/s1/o5")); });
    EXPECT_NE(raised.message.find(L"CImaging::getFileInformation"), std::wstring::npos) << raised.message;
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with
    // this text". The same test is used for the messages further down.
    EXPECT_EQ(raised.message.rfind(L"Method not implemented (", 0), 0u) << raised.message;
}

// The phone's storage s1 reports 123456 bytes. For /s1/o1/o4/ the question goes to o4, then o1,
// then s1, where it is answered.
TEST_F(CImagingOperationsTest, FreeSpaceIsAskedOfTheFolderThenOfEachParent) {
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/s1/o1/o4/")), 123456u);
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/Phone/DCIM/")), 123456u);
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/s1/")), 123456u);
    // UINT64_MAX stands for "not known": neither o6, nor s2, nor the device itself reports a
    // number at this point.
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/s2/o6/")), UINT64_MAX);
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/")), UINT64_MAX);
    // With a number on the device object the climb from o6 past s2 now ends there, giving 777.
    m_wpd.setNumber(kPhone, L"DEVICE", WPD_STORAGE_FREE_SPACE_IN_BYTES, 777);
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/s2/o6/")), 777u);
    // A path without a trailing slash and a URI of another scheme are turned down before a
    // connection is opened, so the count must not move.
    int before = opens();
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/s1/o5")), UINT64_MAX);
    EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(CURI::create(String("file:///C:/"))), UINT64_MAX);
    EXPECT_EQ(opens(), before);
    // Opening, fetching the properties interface and making the key collection are separate steps.
    // A failure in one of them gives "not known" and does not raise.
    for (const wchar_t* call : {L"IPortableDevice::Open", L"IPortableDeviceContent::Properties",
                                L"CoCreateInstance:PortableDeviceKeyCollection"}) {
        m_wpd.clearFailures();
        m_wpd.failCall(call, E_FAIL);
        EXPECT_EQ(m_imaging->getAvailableSpaceInFolder(onPhone(L"/s1/o1/")), UINT64_MAX) << call;
    }
}

TEST_F(CImagingOperationsTest, AFolderListingHoldsEveryChildInTheDevicesOrder) {
    // The pattern is not applied: the folders Phone and Card are returned although neither matches
    // *.jpg.
    P<IFileObjectCursor> root = m_imaging->createFolderContentsCursor(onPhone(L"/"), String("*.jpg"));
    ASSERT_TRUE(root);
    EXPECT_EQ(namesOf(*root), (std::vector<std::wstring>{L"Phone", L"Card"}));
    P<IFileObjectCursor> dcim = m_imaging->createFolderContentsCursor(onPhone(L"/Phone/DCIM/"), String(nullptr));
    EXPECT_EQ(namesOf(*dcim), (std::vector<std::wstring>{L"IMG_0001.JPG", L"IMG_0002.exif", L"Empty"}));
    // A virtual listing is an empty cursor, not null, so the caller may call next() on it
    // directly.
    P<IFileObjectCursor> virtualListing = m_imaging->createVirtualFolderContentsCursor(onPhone(L"/s1/o1/o4/"));
    EXPECT_FALSE(virtualListing->next());
    // Null is the answer for a URI that names no device, in contrast to a device that fails, which
    // raises.
    EXPECT_EQ(m_imaging->createFolderContentsCursor(CURI::create(String("file:///C:/")), String()).get(), nullptr);
    EXPECT_EQ(m_imaging->createFolderContentsCursor(CURI::create(String("wpd:///s1/")), String()).get(), nullptr);
}

// The root has two children, Phone and Card, which makes 2 + 1 = 3 opens. A change that opens more
// connections per child makes large folders slower and fails here.
TEST_F(CImagingOperationsTest, AListingOfNChildrenOpensNPlusOneConnections) {
    int before = opens();
    P<IFileObjectCursor> root = m_imaging->createFolderContentsCursor(onPhone(L"/"), String());
    EXPECT_EQ(opens() - before, 2 + 1);
    // Of the three connections one is still open. It lives as long as the cursor does, so
    // releasing the cursor closes it.
    EXPECT_EQ(m_wpd.openConnections(kPhone), 1);
    root = nullptr;
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

// A listing the device cannot deliver must raise, since a null or empty cursor would look like a
// wrong URI or an empty folder.
TEST_F(CImagingOperationsTest, ListingFailuresOfTheDeviceReachTheCaller) {
    // One injected failure serves both calls; the root and an inner folder report it with
    // different messages.
    m_wpd.failCall(L"IPortableDeviceContent::EnumObjects", E_FAIL);
    EXPECT_EQ(raisedBy([&] { m_imaging->createFolderContentsCursor(onPhone(L"/"), String()); })
                  .message.rfind(L"could not create device root content enum", 0),
              0u);
    EXPECT_EQ(raisedBy([&] { m_imaging->createFolderContentsCursor(onPhone(L"/s1/o1/"), String()); })
                  .message.rfind(L"could not create device content enum", 0),
              0u);
    // Without this the enumeration failure would stay set beside the one for opening.
    m_wpd.clearFailures();
    m_wpd.failCall(L"IPortableDevice::Open", E_FAIL);
    EXPECT_EQ(raisedBy([&] { m_imaging->createFolderContentsCursor(onPhone(L"/"), String()); })
                  .message.rfind(L"could not open device", 0),
              0u);
    // The listings that failed after a successful open must have closed their connections too.
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

// createFileObject and tryCreateFileObject have to agree on each row, whether the path is given by
// ids or by names.
TEST_F(CImagingOperationsTest, FileObjectsOfEitherFormAndNullForWhatIsNotThere) {
    struct Case {
        P<IURI> uri;
        // The expected name, or null where no object is expected.
        const wchar_t* name;
    };
    // The root takes the device's label as its name. The null rows cover a missing name, a missing
    // id, a camera that is not plugged in, a URI without a device, another scheme and no URI.
    const Case cases[] = {
        {onPhone(L"/s1/o1/o2"), L"IMG_0001.JPG"},
        {onPhone(L"/Phone/DCIM/IMG_0001.JPG"), L"IMG_0001.JPG"},
        {onPhone(L"/Phone/DCIM/"), L"DCIM"},
        {onPhone(L"/"), L"Phone X"},
        {onPhone(L"/Phone/DCIM/nothing.jpg"), nullptr},
        {onPhone(L"/s1/x9"), nullptr},
        {on(kCamera, L"/s1/"), nullptr},
        {CURI::create(String("wpd:///s1/")), nullptr},
        {CURI::create(String("file:///C:/")), nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        P<IFileObject> made = m_imaging->createFileObject(c.uri);
        P<IFileObject> tried = m_imaging->tryCreateFileObject(c.uri);
        EXPECT_EQ(made ? wideText(made->getName()) : L"(null)", c.name ? c.name : L"(null)") << textOf(c.uri);
        EXPECT_EQ(tried ? wideText(tried->getName()) : L"(null)", c.name ? c.name : L"(null)") << textOf(c.uri);
    }
    // The device root has a class of its own, which the name alone would not show.
    EXPECT_TRUE(dynamic_cast<CWpdRootFileObject*>(m_imaging->createFileObject(onPhone(L"/")).get()));
    EXPECT_EQ(m_imaging->tryCreateFileObject(CURI::create(String(""))).get(), nullptr);
    // An existing file on a phone that cannot be opened also gives null from both calls, where a
    // listing would raise.
    m_wpd.failCall(L"IPortableDevice::Open", E_FAIL);
    EXPECT_EQ(m_imaging->createFileObject(onPhone(L"/s1/o1/o2")).get(), nullptr);
    EXPECT_EQ(m_imaging->tryCreateFileObject(onPhone(L"/s1/o1/o2")).get(), nullptr);
}

TEST_F(CImagingOperationsTest, DeletionsRemoveOneObjectOfTheKindAsked) {
    // The form of the URI counts as the kind: a path ending in a slash is not deleted as a file,
    // nor one without it as a folder. The checks on the device show that a refusal removed
    // nothing.
    EXPECT_FALSE(m_imaging->deleteFile(onPhone(L"/s1/o1/"), true));
    EXPECT_TRUE(m_wpd.hasObject(kPhone, L"o1"));
    EXPECT_FALSE(m_imaging->deleteFolder(onPhone(L"/s1/o5"), false));
    EXPECT_FALSE(m_imaging->deleteNonEmptyFolder(onPhone(L"/s1/o5"), false));
    EXPECT_TRUE(m_wpd.hasObject(kPhone, L"o5"));

    // The name is given without the ending that the listing shows, IMG_0002.exif, and still finds
    // o3.
    EXPECT_TRUE(m_imaging->deleteFile(onPhone(L"/Phone/DCIM/IMG_0002"), false));
    EXPECT_FALSE(m_wpd.hasObject(kPhone, L"o3"));
    EXPECT_TRUE(m_imaging->deleteFolder(onPhone(L"/s1/o1/o4/"), false));
    EXPECT_FALSE(m_wpd.hasObject(kPhone, L"o4"));
    // Without recursion the device refuses a folder with children.
    EXPECT_FALSE(m_imaging->deleteFolder(onPhone(L"/s1/o1/"), false));
    EXPECT_TRUE(m_wpd.hasObject(kPhone, L"o2"));
    // o1 still holds o2 here, which is why the plain deletion above was refused; this call removes
    // both.
    EXPECT_TRUE(m_imaging->deleteNonEmptyFolder(onPhone(L"/Phone/DCIM/"), false));
    EXPECT_FALSE(m_wpd.hasObject(kPhone, L"o1"));
    EXPECT_FALSE(m_wpd.hasObject(kPhone, L"o2"));
    // The device root is never deleted.
    EXPECT_FALSE(m_imaging->deleteNonEmptyFolder(onPhone(L"/"), false));
    EXPECT_FALSE(m_imaging->deleteFile(CURI::create(String("file:///C:/x.txt")), false));
    EXPECT_FALSE(m_imaging->deleteFile(nullptr, false));
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

// An object that is already gone counts as deleted, so the answer is true. If the device cannot be
// reached or cannot be searched, absence is unproven and the answer is false.
TEST_F(CImagingOperationsTest, NothingToDeleteIsDoneOnlyWhenTheDeviceSaysItIsNotThere) {
    struct Case {
        // Null means that no call is made to fail.
        const wchar_t* failingCall;
        P<IURI> uri;
        bool answer;
    };
    // /s1/x9 appears twice: true while the device can be searched, false once EnumObjects fails.
    // That pair keeps an error from being read as "not there".
    const Case cases[] = {
        {nullptr, onPhone(L"/Phone/DCIM/nothing.jpg"), true},
        {nullptr, onPhone(L"/s1/x9"), true},
        {L"IPortableDevice::Open", onPhone(L"/Phone/DCIM/nothing.jpg"), false},
        {L"IPortableDevice::Open", onPhone(L"/s1/o5"), false},
        {L"IPortableDeviceContent::EnumObjects", onPhone(L"/s1/x9"), false},
        {nullptr, on(kCamera, L"/s1/o5"), false},
    };
    for (const Case& c : cases) {
        m_wpd.clearFailures();
        if (c.failingCall)
            m_wpd.failCall(c.failingCall, E_FAIL);
        EXPECT_EQ(m_imaging->deleteFile(c.uri, false), c.answer) << textOf(c.uri);
        EXPECT_EQ(m_imaging->deleteNonEmptyFolder(c.uri, false), c.answer) << textOf(c.uri);
    }
    // o5 was the target of the row with the failing open, so a false answer must also mean that it
    // was left alone.
    EXPECT_TRUE(m_wpd.hasObject(kPhone, L"o5"));
}

// Both a refusal by Delete and a failure while its argument collection is being built must come
// back as false.
TEST_F(CImagingOperationsTest, ADeletionTheDeviceDoesNotCompleteIsAFailure) {
    struct Case {
        const wchar_t* call;
        HRESULT result;
    };
    // S_FALSE passes the SUCCEEDED macro, yet here it means the object was not deleted. Checking
    // Delete with SUCCEEDED alone would report a deletion that did not happen.
    const Case cases[] = {
        {L"IPortableDeviceContent::Delete", S_FALSE},
        {L"IPortableDeviceContent::Delete", E_ACCESSDENIED},
        {L"CoCreateInstance:PortableDevicePropVariantCollection", E_FAIL},
        {L"IPortableDevicePropVariantCollection::Add", E_FAIL},
    };
    for (const Case& c : cases) {
        m_wpd.clearFailures();
        m_wpd.failCall(c.call, c.result);
        EXPECT_FALSE(m_imaging->deleteFile(onPhone(L"/s1/o5"), false)) << c.call;
        EXPECT_TRUE(m_wpd.hasObject(kPhone, L"o5")) << c.call;
    }
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

// Folder x1, named Old, holds the file x2. The plain deletion must not ask for recursion, or x2
// would vanish without the caller having agreed to it.
TEST_F(CImagingOperationsTest, DeletionsAskRecursionOnlyForNonEmptyFolders) {
    m_wpd.addFolder(kPhone, L"x1", L"s1", L"Old");
    m_wpd.addFile(kPhone, L"x2", L"x1", L"a.txt", "a");
    EXPECT_FALSE(m_imaging->deleteFolder(onPhone(L"/Phone/Old/"), false));
    EXPECT_TRUE(m_wpd.hasObject(kPhone, L"x2"));
    EXPECT_TRUE(m_imaging->deleteNonEmptyFolder(onPhone(L"/Phone/Old/"), true));
    EXPECT_FALSE(m_wpd.hasObject(kPhone, L"x1"));
}

// The name is stored both as the object's name, by which childNamed finds it, and as its original
// file name, which is read separately.
TEST_F(CImagingOperationsTest, ANewFolderIsMadeInAnExistingParentWithItsNameTwice) {
    EXPECT_TRUE(m_imaging->createFolder(onPhone(L"/Phone/DCIM/New/"), true));
    std::wstring made = m_wpd.childNamed(kPhone, L"o1", L"New");
    // The test stops here without an id, since the property lookup below needs one.
    ASSERT_FALSE(made.empty());
    PROPVARIANT original = m_wpd.property(kPhone, made.c_str(), WPD_OBJECT_ORIGINAL_FILE_NAME);
    EXPECT_EQ(original.vt, VT_LPWSTR);
    // pwszVal is a union member and valid only for VT_LPWSTR; for another type the empty text
    // makes the comparison fail without reading it.
    EXPECT_STREQ(original.vt == VT_LPWSTR ? original.pwszVal : L"", L"New");
    // The string inside the PROPVARIANT belongs to the caller and is freed here, after its last
    // use.
    PropVariantClear(&original);
    P<IFileObject> folder = m_imaging->createFileObject(onPhone(L"/Phone/DCIM/New/"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isFolder());

    // A folder directly under the root gets the device object as its parent.
    EXPECT_TRUE(m_imaging->createFolder(onPhone(L"/Top/"), false));
    EXPECT_FALSE(m_wpd.childNamed(kPhone, L"DEVICE", L"Top").empty());
    // The parent may be given by id while the last part is the new name, and the trailing slash
    // may be left out.
    EXPECT_TRUE(m_imaging->createFolder(onPhone(L"/s2/Songs"), false));
    EXPECT_FALSE(m_wpd.childNamed(kPhone, L"s2", L"Songs").empty());
}

TEST_F(CImagingOperationsTest, AFolderIsNotMadeWhereItsParentIsMissingOrAFileOrItExists) {
    // The count taken before the attempts shows at the end that none of them added a child to
    // DCIM.
    int children = m_wpd.childCount(kPhone, L"o1");
    EXPECT_FALSE(m_imaging->createFolder(onPhone(L"/Phone/Missing/New/"), false));
    // Missing parents are not created on the way to the new folder.
    EXPECT_TRUE(m_wpd.childNamed(kPhone, L"s1", L"Missing").empty());
    EXPECT_FALSE(m_imaging->createFolder(onPhone(L"/Phone/report.txt/New/"), false));
    EXPECT_FALSE(m_imaging->createFolder(onPhone(L"/Phone/DCIM/Empty/"), false));
    EXPECT_FALSE(m_imaging->createFolder(onPhone(L"/"), false));
    EXPECT_FALSE(m_imaging->createFolder(CURI::create(String("wpd:///New/")), false));
    EXPECT_FALSE(m_imaging->createFolder(CURI::create(String("file:///C:/New/")), false));
    EXPECT_EQ(m_wpd.childCount(kPhone, L"o1"), children);

    // The second argument decides how an existing folder is reported: false returned false above,
    // true raises.
    test::Raised raised = raisedBy([&] { m_imaging->createFolder(onPhone(L"/Phone/DCIM/Empty/"), true); });
    EXPECT_EQ(raised.type, L"CImaging::createFolder");
    EXPECT_EQ(raised.message.rfind(L"The folder does already exist.Line: 0 (unknown file)", 0), 0u) << raised.message;
    EXPECT_EQ(m_wpd.childCount(kPhone, L"o1"), children);
}

// Even with true as the second argument a device failure is answered with false; raising is kept
// for the folder that already exists.
TEST_F(CImagingOperationsTest, AFolderTheDeviceCannotMakeIsAFailure) {
    for (const wchar_t* call : {L"IPortableDeviceContent::CreateObjectWithPropertiesOnly",
                                L"CoCreateInstance:PortableDeviceValues", L"IPortableDeviceValues::SetGuidValue"}) {
        m_wpd.clearFailures();
        m_wpd.failCall(call, E_FAIL);
        EXPECT_FALSE(m_imaging->createFolder(onPhone(L"/Phone/DCIM/New/"), true)) << call;
    }
    m_wpd.clearFailures();
    // None of the three failures may leave a half-made folder or an open connection behind.
    EXPECT_TRUE(m_wpd.childNamed(kPhone, L"o1", L"New").empty());
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
