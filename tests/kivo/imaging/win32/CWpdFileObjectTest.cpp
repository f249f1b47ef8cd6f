/*
 * Checks what a file object reports about one object on the phone: its name, kind, size, dates,
 * URI and icon, and the errors raised when it cannot be read. The helper object() builds an item
 * from an id and a parent path, and the item reads its properties from the simulated phone as it
 * is built. Tests therefore arrange m_wpd first and create the item afterwards. The URI is
 * different: it follows the registration flag of the shared imaging object at the time of asking.
 * The last test turns to the root object, which is made from an imaging device.
 */
#include "kivo/imaging/win32/CWpdFileObject.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IFileType.h"
#include "kivo/IFileTypesManager.h"
#include "kivo/IIconFactory.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/IImagingDevice.h"
#include "kivo/imaging/win32/CWpdRootFileObject.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"
#include "kivo/win32/TComPointer.h"

#include <cstdint>
#include <string>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kPhone;
using test::raisedBy;
using test::wideText;

std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toASCIIString()) : L"(null)";
}

std::wstring onPhone(const wchar_t* path) {
    return textOf(makeDeviceURI(String(path), String(kPhone)));
}

// Expected icons are looked up by index in the same factory, so the tests do not depend on how a
// stock icon URI is spelled.
std::wstring stockIcon(int index) {
    return textOf(getGlobalInstance<IIconFactory>()->getStockIconURI(index));
}

class CWpdFileObjectTest : public test::SimulatedWpdTest {
protected:
    CWpdFileObjectTest() {
        test::addPhoneTree(m_wpd, kPhone);
        m_imaging = getGlobalInstance<IImaging>();
        m_content = kivo::win32::TComPointer<IPortableDeviceContent>(
            openDeviceContent(String(kPhone), String("create")));
    }
    // The fixture's own references go first, then the global objects, and last the base class with
    // the simulated phone.
    ~CWpdFileObjectTest() override {
        m_content.reset();
        m_imaging = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    // The parent path is taken as given and is not checked against the object's real place, which
    // lets tests pass "/s1" for an object that lies deeper. An unreadable id raises here.
    P<CWpdFileObject> object(const wchar_t* id, const wchar_t* parentPath) {
        return make<CWpdFileObject>(m_content.get(), String(kPhone), String(id), String(parentPath));
    }

    P<IImaging> m_imaging;
    kivo::win32::TComPointer<IPortableDeviceContent> m_content;
};

TEST_F(CWpdFileObjectTest, DisplayNamesGetAnExtensionWhereTheirNameHasNoneTheSystemKnows) {
    // Name and original name differ just in their extension, so the result tells which of the two
    // was used. The expected "photo.jpg" means that the unknown .xyz made the item turn to the
    // original name.
    m_wpd.addFile(kPhone, L"x1", L"s1", L"photo.xyz", "x");
    m_wpd.setText(kPhone, L"x1", WPD_OBJECT_ORIGINAL_FILE_NAME, L"photo.jpg");
    m_wpd.addObject(kPhone, L"x2", L"s1");
    m_wpd.setText(kPhone, L"x2", WPD_OBJECT_NAME, L"photo.xyz");
    // A format without an original name does not change anything: x2 keeps "photo.xyz". x3 is the
    // reverse, with an original name and no name, and x4 has neither and ends up with an empty
    // one.
    m_wpd.setGuid(kPhone, L"x2", WPD_OBJECT_FORMAT, WPD_OBJECT_FORMAT_JFIF);
    m_wpd.addObject(kPhone, L"x3", L"s1");
    m_wpd.setText(kPhone, L"x3", WPD_OBJECT_ORIGINAL_FILE_NAME, L"nameless.png");
    m_wpd.addObject(kPhone, L"x4", L"s1");
    // The report.txt case rests on .txt being a known type. Checking it first keeps a system
    // without that type from looking like an error in the naming.
    ASSERT_TRUE(getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(String(".txt")))
        << "the system knows text files";
    struct Case {
        const wchar_t* id;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"o2", L"IMG_0001.JPG"},
        {L"o3", L"IMG_0002.exif"},
        // A type the system knows: the original name is not read.
        {L"o5", L"report.txt"},
        {L"o1", L"DCIM"},
        {L"x1", L"photo.jpg"},
        {L"x2", L"photo.xyz"},
        {L"x3", L"nameless.png"},
        {L"x4", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideText(object(c.id, L"/s1")->getName()), c.name) << c.id;
}

TEST_F(CWpdFileObjectTest, FoldersAreFoldersAndFunctionalObjectsToo) {
    m_wpd.addObject(kPhone, L"x1", L"s1");
    struct Case {
        const wchar_t* id;
        bool folder;
    };
    // s1 is the storage and o1 a plain folder; both must count as folders. x1 has no content type
    // set and falls back to being a file.
    const Case cases[] = {{L"o1", true}, {L"s1", true}, {L"o2", false}, {L"x1", false}};
    for (const Case& c : cases) {
        P<CWpdFileObject> item = object(c.id, L"/");
        EXPECT_EQ(item->isFolder(), c.folder) << c.id;
        EXPECT_EQ(item->isFile(), !c.folder) << c.id;
        EXPECT_EQ(item->getType(), c.folder ? IFileObject::kFolder : IFileObject::kFile) << c.id;
        EXPECT_EQ(item->mightContainFolders(), c.folder) << c.id;
        EXPECT_EQ(item->mightContainNonVirtualItems(), c.folder) << c.id;
        EXPECT_EQ(item->getAttributes(), 0u);
    }
}

TEST_F(CWpdFileObjectTest, SizesAndDatesAreReadOnceAndUnknownOnesStayUnknown) {
    // 2000-01-01 12:00 as an automation date, and that many microseconds since 1900.
    const double date = 36526.5;
    // Automation dates count from 1899-12-30, two days before 1900 began, so day 36526 is 36524
    // days after that start. The half day is 43200 seconds. The LL is needed because 36524 * 86400
    // is over three billion, too much for 32 bits.
    const int64_t micros = (36524LL * 86400 + 43200) * 1000000;
    m_wpd.setDate(kPhone, L"o2", WPD_OBJECT_DATE_CREATED, date);
    // The three dates lie a day apart, so a getter that read the wrong property would be off by
    // 86400000000 microseconds or more.
    m_wpd.setDate(kPhone, L"o2", WPD_OBJECT_DATE_MODIFIED, date + 1);
    m_wpd.setDate(kPhone, L"o2", WPD_OBJECT_DATE_AUTHORED, date + 2);
    // Two kinds of unusable date: an error value in place of the property, and text where a date
    // belongs. Both must read as 0.
    m_wpd.setErrorValue(kPhone, L"o3", WPD_OBJECT_DATE_CREATED, E_FAIL);
    m_wpd.setText(kPhone, L"o3", WPD_OBJECT_DATE_MODIFIED, L"not a date");
    P<CWpdFileObject> dated = object(L"o2", L"/s1/o1");
    P<CWpdFileObject> undated = object(L"o3", L"/s1/o1");
    // The size changes after the items are built; getSize still answering 10 proves that it was
    // read at construction.
    m_wpd.setNumber(kPhone, L"o2", WPD_OBJECT_SIZE, 99);

    EXPECT_EQ(dated->getSize(), 10u);
    EXPECT_EQ(dated->getCreatedTimeMicros(), micros);
    EXPECT_EQ(dated->getModifiedTimeMicros(), micros + 86400000000LL);
    // The phone's authored date serves as the access time.
    EXPECT_EQ(dated->getAccessedTimeMicros(), micros + 2 * 86400000000LL);
    // An unknown size is UINT64_MAX, because 0 is a valid size, whereas an unknown date is 0.
    EXPECT_EQ(undated->getSize(), UINT64_MAX);
    EXPECT_EQ(undated->getCreatedTimeMicros(), 0);
    EXPECT_EQ(undated->getModifiedTimeMicros(), 0);
    EXPECT_EQ(undated->getAccessedTimeMicros(), 0);
}

TEST_F(CWpdFileObjectTest, TheSettersAreNotAvailable) {
    P<CWpdFileObject> item = object(L"o2", L"/s1/o1");
    // Writing a property raises a plain error and does not pretend to succeed. The root object
    // below differs: it ignores such calls.
    test::Raised created = raisedBy([&] { item->setCreatedTimeMicros(5); });
    EXPECT_EQ(created.type, L"Error");
    EXPECT_EQ(created.message, L"CWpdFileObject::setCreatedTimeMicros not available");
    test::Raised attributes = raisedBy([&] { item->setAttributes(IFileObject::kHidden); });
    EXPECT_EQ(attributes.type, L"Error");
    EXPECT_EQ(attributes.message, L"CWpdFileObject::setAttributes not available");
}

TEST_F(CWpdFileObjectTest, TheURIIsBuiltBelowTheParentPathAndFollowsTheRegistrationFlag) {
    struct Case {
        const wchar_t* id;
        const wchar_t* parentPath;
        const wchar_t* system;
        const wchar_t* readable;
    };
    // A parent path with or without a final slash gives the same URI, and "" works like "/".
    // Folders get a slash at the end and files do not. With parent "/Phone" the system form
    // becomes "/Phone/o1/", since just the last part is written as an id.
    const Case cases[] = {
        {L"o2", L"/s1/o1", L"/s1/o1/o2", L"/Phone/DCIM/IMG_0001.JPG"},
        {L"o2", L"/s1/o1/", L"/s1/o1/o2", L"/Phone/DCIM/IMG_0001.JPG"},
        {L"o1", L"/s1", L"/s1/o1/", L"/Phone/DCIM/"},
        {L"s1", L"", L"/s1/", L"/Phone/"},
        {L"s1", L"/", L"/s1/", L"/Phone/"},
        // Either form of the parent path is kept as it is given.
        {L"o1", L"/Phone", L"/Phone/o1/", L"/Phone/DCIM/"},
    };
    for (const Case& c : cases) {
        P<CWpdFileObject> item = object(c.id, c.parentPath);
        m_imaging->setRegistrationFlag(false);
        EXPECT_EQ(textOf(item->getURI()), onPhone(c.system)) << c.id << c.parentPath;
        m_imaging->setRegistrationFlag(true);
        EXPECT_EQ(textOf(item->getURI()), onPhone(c.readable)) << c.id << c.parentPath;
        // Asked twice under the same flag, the item hands out the same URI object.
        EXPECT_EQ(item->getURI().get(), item->getURI().get());
        // Switching back checks that a URI kept from the readable round is not returned for the
        // system form.
        m_imaging->setRegistrationFlag(false);
        EXPECT_EQ(textOf(item->getURI()), onPhone(c.system)) << c.id << c.parentPath;
        EXPECT_EQ(wideText(item->getObjectId()), c.id);
    }
}

TEST_F(CWpdFileObjectTest, FoldersShowStockIconsAndFilesTheirTypesIcon) {
    m_wpd.addFile(kPhone, L"x1", L"s1", L"data.unknownext", "x");
    P<CWpdFileObject> folder = object(L"o1", L"/s1");
    // For a folder the argument picks between stock icons 4 and 3. A file whose type is unknown
    // gets icon 1 and a null type name.
    EXPECT_EQ(textOf(folder->getIconURI(true)), stockIcon(4));
    EXPECT_EQ(textOf(folder->getIconURI(false)), stockIcon(3));
    EXPECT_EQ(folder->getTypeName()->isNull(), true);
    P<CWpdFileObject> unknown = object(L"x1", L"/s1");
    EXPECT_EQ(textOf(unknown->getIconURI(false)), stockIcon(1));
    EXPECT_TRUE(unknown->getTypeName()->isNull());
    P<IFileType> text = getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(String(".txt"));
    ASSERT_TRUE(text);
    P<CWpdFileObject> report = object(L"o5", L"/s1");
    P<IURI> typeIcon = text->getIconURI();
    // The expectation is taken from the file type the system has for .txt, which may come without
    // an icon; then the stock icon for files is due.
    EXPECT_EQ(textOf(report->getIconURI(true)), typeIcon ? textOf(typeIcon) : stockIcon(1));
    EXPECT_EQ(wideText(report->getTypeName()), wideText(text->getDisplayName()));
}

TEST_F(CWpdFileObjectTest, AnObjectTheDeviceCannotReadIsAnError) {
    struct Case {
        const wchar_t* id;
        const wchar_t* failingCall;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"x9", nullptr, L"Could not get values of file object"},
        {L"o2", L"IPortableDeviceContent::Properties", L"could not get properties from device content"},
        {L"o2", L"CoCreateInstance:PortableDeviceKeyCollection", L"could not create key collection object"},
    };
    for (const Case& c : cases) {
        // Failures left from the case before would stop the item at an earlier step and hide the
        // message under test.
        m_wpd.clearFailures();
        if (c.failingCall)
            m_wpd.failCall(c.failingCall, E_FAIL);
        test::Raised raised = raisedBy([&] { object(c.id, L"/s1"); });
        EXPECT_EQ(raised.type, L"CWpdImagingError");
        EXPECT_EQ(raised.message.rfind(c.message, 0), 0u) << raised.message;
    }
}

TEST_F(CWpdFileObjectTest, TheRootObjectIsAReadOnlyFolderNamedAfterTheDevice) {
    P<IImagingDevice> device = m_imaging->getDevice(0);
    ASSERT_TRUE(device);
    P<CWpdRootFileObject> root = make<CWpdRootFileObject>(device);
    EXPECT_EQ(wideText(root->getName()), L"Phone X");
    EXPECT_EQ(root->getType(), IFileObject::kFolder);
    EXPECT_TRUE(root->isFolder());
    EXPECT_FALSE(root->isFile());
    EXPECT_TRUE(root->mightContainFolders());
    EXPECT_EQ(root->getAttributes(), IFileObject::kReadOnly);
    EXPECT_EQ(root->getSize(), UINT64_MAX);
    // Unknown times are -1 on the root object, not 0 as on the objects below it.
    EXPECT_EQ(root->getCreatedTimeMicros(), -1);
    EXPECT_EQ(root->getModifiedTimeMicros(), -1);
    EXPECT_EQ(root->getAccessedTimeMicros(), -1);
    // Both setters return without an error and without effect, so the attributes are still
    // read-only afterwards.
    root->setAttributes(0);
    root->setCreatedTimeMicros(0);
    EXPECT_EQ(root->getAttributes(), IFileObject::kReadOnly);
    EXPECT_EQ(textOf(root->getURI()), textOf(device->getURI()));
    // Both temporaries live until the comparison is done, so different addresses mean two separate
    // objects: the root makes a new URI for each request and keeps none.
    EXPECT_NE(root->getURI().get(), root->getURI().get());
    EXPECT_EQ(textOf(root->getIconURI(true)), textOf(device->getIconURI()));
    EXPECT_TRUE(root->getTypeName()->isNull());
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
