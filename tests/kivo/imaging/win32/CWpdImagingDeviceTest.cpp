/*
 * Builds device objects from a simulated device manager and compares what they, and the volume
 * made from one, answer. The fixture adds a phone and a camera to the simulator and obtains the
 * manager, which the device() helper hands to each new device. Texts are captured when a device is
 * built, so a test scripts them first; the serial number is fetched from the device when asked
 * for, so failures scripted later still affect it. The volume holds a device and takes its id,
 * label and serial number from there.
 */
#include "kivo/imaging/win32/CWpdImagingDevice.h"

#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IConstEnum.h"
#include "kivo/IString.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/win32/CWpdFileSystemVolume.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/devices/DeviceServices.h"

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using kivo::win32::TComPointer;
using test::kCamera;
using test::kPhone;
using test::raisedBy;
using test::WpdDeviceText;
using test::wideText;

class CWpdImagingDeviceTest : public test::SimulatedWpdTest {
protected:
    CWpdImagingDeviceTest() {
        m_wpd.addDevice(kPhone);
        m_wpd.addDevice(kCamera);
        EXPECT_EQ(S_OK, kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                               m_manager.receiveVoid()));
    }
    // The manager is let go before the global factory is cleaned up, and both happen before the
    // base class with its simulator is destroyed.
    ~CWpdImagingDeviceTest() override {
        m_manager.reset();
        CGlobalObjFactory::getFactory().cleanup();
    }

    // Makes a new object on each call, so the result reflects whatever the simulator was scripted
    // with up to then.
    P<CWpdImagingDevice> device(const wchar_t* id) { return make<CWpdImagingDevice>(m_manager.get(), String(id)); }

    TComPointer<IPortableDeviceManager> m_manager;
};

TEST_F(CWpdImagingDeviceTest, IsASnapshotOfTheManagersTexts) {
    m_wpd.setDeviceText(kPhone, WpdDeviceText::FriendlyName, L"My Phone");
    m_wpd.setDeviceText(kPhone, WpdDeviceText::Description, L"Phone");
    m_wpd.setDeviceText(kPhone, WpdDeviceText::Manufacturer, L"Maker");
    m_wpd.setDeviceType(kPhone, 3);
    m_wpd.setDeviceIcons(kPhone, L"module.dll,-3");
    P<CWpdImagingDevice> phone = device(kPhone);
    // The rename comes after construction on purpose: getName below must still give the old text,
    // which proves that the device holds a copy.
    m_wpd.setDeviceText(kPhone, WpdDeviceText::FriendlyName, L"Renamed");

    EXPECT_TRUE(phone->isAvailable());
    EXPECT_EQ(wideText(phone->getId()), kPhone);
    EXPECT_EQ(wideText(phone->getName()), L"My Phone");
    EXPECT_EQ(wideText(phone->getDescription()), L"Phone");
    EXPECT_EQ(wideText(phone->getManufacturer()), L"Maker");
    // The numbering is shifted: the manager reports 3 for this device and getType answers 4.
    EXPECT_EQ(phone->getType(), 4);
    // The icon text is kept whole, resource index included, and only gains the scheme in front.
    EXPECT_EQ(wideText(phone->getIconURI()->toString()), L"winresicon:module.dll,-3");
}

TEST_F(CWpdImagingDeviceTest, TheDisplayNameIsTheFriendlyNameElseTheDescriptionElseTheManufacturer) {
    struct Case {
        const wchar_t* friendlyName;
        const wchar_t* description;
        const wchar_t* manufacturer;
        const wchar_t* name;
    };
    // Null and empty texts both fall through to the next candidate: with null, an empty
    // description and "Maker", the name is "Maker". When all three are missing the name is empty
    // and nothing is raised.
    const Case cases[] = {
        {L"Phone", L"Camera", L"Maker", L"Phone"}, {L"", L"Camera", L"Maker", L"Camera"},
        {nullptr, L"", L"Maker", L"Maker"},       {nullptr, nullptr, L"Maker", L"Maker"},
        {L"", L"", L"", L""},                     {nullptr, nullptr, nullptr, L""},
    };
    for (const Case& c : cases) {
        m_wpd.setDeviceText(kPhone, WpdDeviceText::FriendlyName, c.friendlyName);
        m_wpd.setDeviceText(kPhone, WpdDeviceText::Description, c.description);
        m_wpd.setDeviceText(kPhone, WpdDeviceText::Manufacturer, c.manufacturer);
        EXPECT_EQ(wideText(device(kPhone)->getName()), c.name) << c.name;
    }
}

TEST_F(CWpdImagingDeviceTest, EachURIIsANewURIOfTheDeviceRoot) {
    P<CWpdImagingDevice> camera = device(kCamera);
    P<IURI> first = camera->getURI();
    // The first URI is still held here, so a differing address proves a second object and not a
    // reused piece of memory.
    EXPECT_NE(first.get(), camera->getURI().get());
    EXPECT_EQ(wideText(first->getPath()), L"/");
    // The device id travels in the fragment, while the path only says where on the device.
    EXPECT_EQ(wideText(first->getFragment()), kCamera);
}

TEST_F(CWpdImagingDeviceTest, AReportedSerialNumberOfTwoCharactersOrMoreIsKept) {
    struct Case {
        const wchar_t* reported;
        const wchar_t* serial;
    };
    const Case cases[] = {
        {L"SN-0042", L"SN-0042"},
        {L"AB", L"AB"},
        // Too short: the id's instance part takes its place.
        {L"X", L"ABC 123"},
        {nullptr, L"ABC 123"},
    };
    for (const Case& c : cases) {
        // A null entry is scripted as a property that carries an error value, which must lead to
        // the same fallback as a serial number that is too short.
        if (c.reported)
            m_wpd.setText(kPhone, WPD_DEVICE_OBJECT_ID, WPD_DEVICE_SERIAL_NUMBER, c.reported);
        else
            m_wpd.setErrorValue(kPhone, WPD_DEVICE_OBJECT_ID, WPD_DEVICE_SERIAL_NUMBER, E_FAIL);
        EXPECT_EQ(wideText(device(kPhone)->getSerialNumber()), c.serial);
    }
    // Each lookup connects to the device by itself, so none of the four rounds may leave a
    // connection behind, whichever serial number it ended with.
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
}

TEST_F(CWpdImagingDeviceTest, ADeviceThatCannotBeOpenedGetsTheSerialNumberOfItsId) {
    P<CWpdImagingDevice> phone = device(kPhone);
    // The device object exists already; only the later connection fails, and that failure is
    // swallowed in favour of the id.
    m_wpd.failCall(L"IPortableDevice::Open", E_FAIL);
    EXPECT_EQ(wideText(phone->getSerialNumber()), L"ABC 123");

    // The fallback has a limit: when the key collection cannot be created, the call raises instead
    // of deriving a serial number.
    m_wpd.failCall(L"CoCreateInstance:PortableDeviceKeyCollection", E_FAIL);
    test::Raised raised = raisedBy([&] { phone->getSerialNumber(); });
    EXPECT_EQ(raised.type, L"CWpdImagingError");
    // A position of 0 means that the message starts with this text; what follows is left open.
    EXPECT_EQ(raised.message.find(L"could not get device properties"), 0u);
}

// Needs no fixture, since the derivation is a static function of the id's text. Pieces are
// separated by "#" and empty ones do not count, so "a##b##c" gives "b" just as "a#b#c" does. At
// least three pieces are required, hence null for "a#b#". The chosen piece is trimmed, and "&",
// "\" and "/" in it become "-".
TEST(CWpdImagingDeviceSerial, TheSecondToLastPieceOfTheIdIsTheDerivedSerialNumber) {
    struct Case {
        const wchar_t* id;
        const wchar_t* serial;  // null: nothing is derived
    };
    const Case cases[] = {
        {L"\\\\?\\usb#vid_0001&pid_0002#ABC 123#{6ac27878-a6fa-4155-ba85-f98f491d4f33}", L"ABC 123"},
        {L"a#b#c", L"b"},
        {L"a##b##c", L"b"},
        {L"a#  A&B\\C/D #c", L"A-B-C-D"},
        {L"a#b", nullptr},
        {L"a#b#", nullptr},
        {L"abc", nullptr},
    };
    for (const Case& c : cases) {
        String derived = CWpdImagingDevice::serialNumberFromId(String(c.id));
        // Null is told apart from an empty string here, so a caller can see that nothing was
        // derived.
        if (c.serial)
            EXPECT_EQ(wideText(derived), c.serial) << c.id;
        else
            EXPECT_TRUE(derived->isNull()) << c.id;
    }
}

TEST_F(CWpdImagingDeviceTest, TheVolumeOfADeviceAnswersFromTheDevice) {
    m_wpd.setDeviceText(kPhone, WpdDeviceText::FriendlyName, L"My Phone");
    m_wpd.setText(kPhone, WPD_DEVICE_OBJECT_ID, WPD_DEVICE_SERIAL_NUMBER, L"SN-0042");
    P<CWpdImagingDevice> phone = device(kPhone);
    P<CWpdFileSystemVolume> volume = make<CWpdFileSystemVolume>(m_manager.get(), phone);

    EXPECT_EQ(wideText(volume->getId()), kPhone);
    EXPECT_EQ(wideText(volume->getLabel()), L"My Phone");
    EXPECT_EQ(wideText(volume->getDeviceName()), L"My Phone");
    // The volume has no real figure to offer and answers with the largest 64-bit value.
    EXPECT_EQ(volume->getFreeSpace(), 0xFFFFFFFFFFFFFFFFull);
    P<IConstEnum> mounts = volume->getMountURIEnum();
    ASSERT_TRUE(mounts->hasMore());
    // The texts are compared because getURI makes a new object on each call, so the pointers would
    // differ.
    EXPECT_EQ(wideText(mounts->next()->toString()), wideText(phone->getURI()->toString()));
    EXPECT_FALSE(mounts->hasMore());
    EXPECT_EQ(wideText(volume->getPhysicalSerialNumber(phone->getURI())), L"SN-0042");
}

TEST_F(CWpdImagingDeviceTest, AVolumeGivesTheSerialNumberOnlyForAURIOfItsOwnDevice) {
    P<CWpdImagingDevice> phone = device(kPhone);
    P<CWpdFileSystemVolume> volume = make<CWpdFileSystemVolume>(m_manager.get(), phone);
    struct Case {
        P<IURI> uri;
        const wchar_t* message;
    };
    // The cases follow the checks from coarse to fine: the scheme, then a device id in the
    // fragment, then the match with the volume's own device. A null URI counts as one of an
    // unsupported scheme.
    const Case cases[] = {
        {CURI::create(String("file:///C:/")), L"Not supported URI scheme."},
        {nullptr, L"Not supported URI scheme."},
        {CURI::create(String("wpd:///DCIM/")), L"Unknown WPD device."},
        {makeDeviceURI(String("/"), String(kCamera)), L"Wrong WPD device."},
    };
    for (const Case& c : cases) {
        test::Raised raised = raisedBy([&] { volume->getPhysicalSerialNumber(c.uri.get()); });
        EXPECT_EQ(raised.type, L"CWpdFileSystemVolume::getPhysicalSerialNumber");
        EXPECT_EQ(raised.message, std::wstring(c.message) + L"Line: 0 (unknown file)\nHRESULT = S_OK (0)");
    }
    // The id is compared without regard to case.
    String lower = String(kPhone).toLowerCase();
    // The serial number keeps its capitals although the id in the URI is all lower case, so it
    // comes from the volume's device and not from the URI. The path plays no part in the check.
    EXPECT_EQ(wideText(volume->getPhysicalSerialNumber(makeDeviceURI(String("/o1/"), lower))), L"ABC 123");
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
