/*
 * Decides whether a device is a plain drive by three signs in turn: its id, its name, and the only
 * child of its root. The tests script a simulated device, build the device object through the
 * manager and run the check on it. Only the last sign needs a connection, so the count of opened
 * connections shows how far the check had to go, and each connection must be closed afterwards.
 */
#include "kivo/imaging/win32/IsMassStorageDevice.h"

#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/imaging/win32/CWpdImagingDevice.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <functional>
#include <string>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using kivo::win32::TComPointer;
using test::WpdDeviceText;

class IsMassStorageDeviceTest : public test::SimulatedWpdTest {
protected:
    IsMassStorageDeviceTest() {
        EXPECT_EQ(S_OK, kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                               m_manager.receiveVoid()));
    }
    ~IsMassStorageDeviceTest() override {
        m_manager.reset();
        CGlobalObjFactory::getFactory().cleanup();
    }

    TComPointer<IPortableDeviceManager> m_manager;
};

TEST_F(IsMassStorageDeviceTest, TheIdThenTheNameThenTheOnlyChildOfTheRootDecide) {
    struct Case {
        const wchar_t* id;
        const wchar_t* name;
        std::function<void(test::CWpdSimulator&, const wchar_t*)> script;
        bool massStorage;
        bool opened;
    };
    auto none = [](test::CWpdSimulator&, const wchar_t*) {};
    auto children = [](std::vector<const wchar_t*> ids) {
        // The ids are captured by copy because the script runs long after the call that made it
        // has returned.
        return [ids](test::CWpdSimulator& wpd, const wchar_t* device) {
            for (const wchar_t* id : ids)
                wpd.addObject(device, id, WPD_DEVICE_OBJECT_ID);
        };
    };
    // An id with "usbstor" or "removablemedia" settles it, but "STORAGE#disk" alone does not. A
    // name counts only as a full drive root: "E:\" is enough, while "E:" sends the check on to the
    // children. There, a single "F:\" means a drive, but two drive roots do not. Each case has its
    // own id, so children never mix.
    const Case cases[] = {
        {L"\\\\?\\STORAGE#Volume#_??_usbstor#1", L"Stick", none, true, false},
        {L"\\\\?\\storage#removablemedia#7&1", L"Card", none, true, false},
        {L"\\\\?\\STORAGE#disk#2", L"Disk", none, false, true},
        {L"\\\\?\\usb#vid_1#3", L"E:\\", none, true, false},
        {L"\\\\?\\usb#vid_1#4", L"E:", none, false, true},
        {L"\\\\?\\usb#vid_1#5", L"Drive", children({L"F:\\"}), true, true},
        {L"\\\\?\\usb#vid_1#6", L"Drive", children({L"F:\\", L"G:\\"}), false, true},
        {L"\\\\?\\usb#vid_1#7", L"Phone", children({L"s10001"}), false, true},
        {L"\\\\?\\usb#vid_1#8", L"Drive", children({L"F:"}), false, true},
    };
    for (const Case& c : cases) {
        m_wpd.addDevice(c.id);
        m_wpd.setDeviceText(c.id, WpdDeviceText::FriendlyName, c.name);
        c.script(m_wpd, c.id);
        // Built only after the name is scripted, because a device reads its texts at construction.
        P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_manager.get(), String(c.id));
        // The simulator's count runs on across the cases, so only the growth during this one check
        // tells whether it connected.
        int opened = m_wpd.callCount(L"IPortableDevice::Open");
        EXPECT_EQ(isMassStorageDevice(device), c.massStorage) << c.id;
        EXPECT_EQ(m_wpd.callCount(L"IPortableDevice::Open") > opened, c.opened) << c.id;
        EXPECT_EQ(m_wpd.openConnections(c.id), 0) << c.id;
    }
    EXPECT_FALSE(isMassStorageDevice(nullptr));
}

TEST_F(IsMassStorageDeviceTest, ADeviceWhoseRootCannotBeReadIsNoPlainDrive) {
    const wchar_t* drive = L"\\\\?\\usb#vid_1#9";
    m_wpd.addDevice(drive);
    m_wpd.addObject(drive, L"F:\\", WPD_DEVICE_OBJECT_ID);
    P<CWpdImagingDevice> device = make<CWpdImagingDevice>(m_manager.get(), String(drive));
    // Without any failure this device is a drive by its only child, so each false below is owed to
    // the scripted failure.
    ASSERT_TRUE(isMassStorageDevice(device));
    const wchar_t* calls[] = {L"CoCreateInstance:PortableDeviceFTM", L"IPortableDevice::Open",
                              L"IPortableDevice::Content", L"IPortableDeviceContent::EnumObjects"};
    for (const wchar_t* call : calls) {
        m_wpd.clearFailures();
        m_wpd.failCall(call, E_FAIL, 0, 1);
        EXPECT_FALSE(isMassStorageDevice(device)) << call;
    }
    m_wpd.clearFailures();
    // Here the listing starts but fetching its ids fails, which must not pass for a root that was
    // read.
    m_wpd.failCall(L"IEnumPortableDeviceObjectIDs::Next", E_FAIL, 0, 1);
    EXPECT_FALSE(isMassStorageDevice(device));
    EXPECT_EQ(m_wpd.openConnections(drive), 0);
    // The device and the manager are dropped first, since the references they hold would otherwise
    // count as not released.
    device = nullptr;
    m_manager.reset();
    EXPECT_TRUE(allReleased());
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
