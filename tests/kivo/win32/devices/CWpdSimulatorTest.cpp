// The WPD simulator seen through the declared interfaces, as the imaging
// file system will see it: a device opened, listed and read; a new object
// that appears when committed; plug and unplug as WM_DEVICECHANGE.
#include "kivo/win32/devices/CWpdSimulator.h"

#include "kivo/win32/devices/CSimulatedDeviceServices.h"
#include "kivo/win32/devices/CSimulatedObject.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <dbt.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {
namespace {

// The escapes yield a path starting with two backslashes, a question mark and one more backslash.
// The fixture adds the device under this same constant that the tests later open and query.
const wchar_t* const kCamera = L"\\\\?\\usb#vid_04a9&pid_3218#CAM01#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";

// Takes the interface id from T through __uuidof, so the pointer type and the requested interface
// cannot drift apart. The caller owns the returned reference and must release it.
template <class T>
T* create(REFCLSID classId) {
    T* object = nullptr;
    EXPECT_EQ(S_OK, win32::createDeviceServiceObject(classId, __uuidof(T), reinterpret_cast<void**>(&object)));
    return object;
}

// Reads an enumeration one id at a time, as the imaging file system does.
std::vector<std::wstring> childrenOf(IPortableDeviceContent* content, const wchar_t* parent, HRESULT* last) {
    std::vector<std::wstring> ids;
    IEnumPortableDeviceObjectIDs* objects = nullptr;
    EXPECT_EQ(S_OK, content->EnumObjects(0, parent, nullptr, &objects));
    LPWSTR id = nullptr;
    ULONG fetched = 0;
    // The result of the final Next stays in last, which lets the caller tell a normal end
    // (S_FALSE) from an error.
    while ((*last = objects->Next(1, &id, &fetched)) == S_OK && fetched == 1) {
        ids.push_back(id);
        // The id string belongs to the caller once Next hands it over; push_back has already
        // copied it.
        CoTaskMemFree(id);
    }
    objects->Release();
    return ids;
}

class WpdSimulatorTest : public ::testing::Test {
protected:
    // The live-object count is taken before a test creates anything through the services, as the
    // baseline for its leak check.
    WpdSimulatorTest() : m_services(&m_wpd, nullptr), m_liveBefore(CSimulatedObject::liveObjects()) {
        m_wpd.addDevice(kCamera);
        m_wpd.setDeviceText(kCamera, WpdDeviceText::FriendlyName, L"Camera");
        m_wpd.addFolder(kCamera, L"o1", WPD_DEVICE_OBJECT_ID, L"DCIM");
        // The content is 11 bytes long, and addFile derives WPD_OBJECT_SIZE from it; the read test
        // relies on both.
        m_wpd.addFile(kCamera, L"o2", L"o1", L"IMG_0001.JPG", "eleven byte");
    }

    // An opened connection to the camera, as a client opens it.
    IPortableDeviceContent* openContent() {
        IPortableDeviceValues* client = create<IPortableDeviceValues>(CLSID_PortableDeviceValues);
        EXPECT_EQ(S_OK, client->SetStringValue(WPD_CLIENT_NAME, L"Kivo"));
        IPortableDevice* device = create<IPortableDevice>(CLSID_PortableDeviceFTM);
        EXPECT_EQ(S_OK, device->Open(kCamera, client));
        client->Release();
        IPortableDeviceContent* content = nullptr;
        EXPECT_EQ(S_OK, device->Content(&content));
        // The content interface alone must now keep the connection open; the first test still
        // counts one open connection after this release.
        device->Release();
        return content;
    }

    // Must stay declared before m_services, which receives its address on construction and is
    // destroyed first.
    CWpdSimulator m_wpd;
    CSimulatedDeviceServices m_services;
    LONG m_liveBefore;
};

TEST_F(WpdSimulatorTest, ADeviceIsListedOpenedBrowsedAndRead) {
    IPortableDeviceManager* manager = create<IPortableDeviceManager>(CLSID_PortableDeviceManager);
    DWORD count = 0;
    // A null array asks only for the number of devices; the second call then passes that count as
    // the capacity, which one LPWSTR satisfies only because the count is 1.
    ASSERT_EQ(S_OK, manager->GetDevices(nullptr, &count));
    ASSERT_EQ(1u, count);
    LPWSTR id = nullptr;
    ASSERT_EQ(S_OK, manager->GetDevices(&id, &count));
    EXPECT_STREQ(kCamera, id);
    DWORD length = 0;
    ASSERT_EQ(S_OK, manager->GetDeviceFriendlyName(id, nullptr, &length));
    std::wstring name(length, L'\0');
    ASSERT_EQ(S_OK, manager->GetDeviceFriendlyName(id, &name[0], &length));
    // Compared through c_str() because the reported length may include the terminator, which would
    // then be part of name.
    EXPECT_STREQ(L"Camera", name.c_str());
    CoTaskMemFree(id);
    manager->Release();

    IPortableDeviceContent* content = openContent();
    EXPECT_EQ(1, m_wpd.openConnections(kCamera));
    HRESULT last = S_OK;
    EXPECT_EQ(std::vector<std::wstring>{L"o1"}, childrenOf(content, WPD_DEVICE_OBJECT_ID, &last));
    EXPECT_EQ(S_FALSE, last);
    EXPECT_EQ(std::vector<std::wstring>{L"o2"}, childrenOf(content, L"o1", &last));

    IPortableDeviceProperties* properties = nullptr;
    ASSERT_EQ(S_OK, content->Properties(&properties));
    IPortableDeviceKeyCollection* keys = create<IPortableDeviceKeyCollection>(CLSID_PortableDeviceKeyCollection);
    keys->Add(WPD_OBJECT_NAME);
    keys->Add(WPD_OBJECT_SIZE);
    IPortableDeviceValues* values = nullptr;
    ASSERT_EQ(S_OK, properties->GetValues(L"o2", keys, &values));
    LPWSTR objectName = nullptr;
    ASSERT_EQ(S_OK, values->GetStringValue(WPD_OBJECT_NAME, &objectName));
    EXPECT_STREQ(L"IMG_0001.JPG", objectName);
    CoTaskMemFree(objectName);
    ULONGLONG size = 0;
    EXPECT_EQ(S_OK, values->GetUnsignedLargeIntegerValue(WPD_OBJECT_SIZE, &size));
    EXPECT_EQ(11u, size);
    values->Release();
    keys->Release();
    properties->Release();

    // Splits the 11 bytes into reads of 4, 4 and 3, so that the loop below has to assemble the
    // data from several chunks.
    m_wpd.setOptimalReadSize(4);
    IPortableDeviceResources* resources = nullptr;
    ASSERT_EQ(S_OK, content->Transfer(&resources));
    DWORD optimal = 0;
    IStream* stream = nullptr;
    ASSERT_EQ(S_OK, resources->GetStream(L"o2", WPD_RESOURCE_DEFAULT, STGM_READ, &optimal, &stream));
    EXPECT_EQ(4u, optimal);
    std::string read;
    char chunk[4];
    ULONG got = 0;
    while (stream->Read(chunk, optimal, &got) == S_OK && got > 0)
        read.append(chunk, got);
    EXPECT_EQ("eleven byte", read);
    // Three reads deliver data and a fourth finds the end, which is what stops the loop.
    EXPECT_EQ(4, m_wpd.callCount(L"IStream::Read"));
    stream->Release();
    resources->Release();
    content->Release();

    EXPECT_EQ(0, m_wpd.openConnections(kCamera));
    // Every interface has been released by now, so a higher count means that a reference was
    // leaked along the way.
    EXPECT_EQ(m_liveBefore, CSimulatedObject::liveObjects());
}

TEST_F(WpdSimulatorTest, ANewObjectAppearsOnlyWhenCommitted) {
    IPortableDeviceContent* content = openContent();
    IPortableDeviceValues* values = create<IPortableDeviceValues>(CLSID_PortableDeviceValues);
    values->SetStringValue(WPD_OBJECT_PARENT_ID, L"o1");
    values->SetStringValue(WPD_OBJECT_NAME, L"new.txt");
    values->SetUnsignedLargeIntegerValue(WPD_OBJECT_SIZE, 3);
    IStream* data = nullptr;
    DWORD optimal = 0;
    ASSERT_EQ(S_OK, content->CreateObjectWithPropertiesAndData(values, &data, &optimal, nullptr));
    values->Release();
    ULONG written = 0;
    ASSERT_EQ(S_OK, data->Write("abc", 3, &written));
    // Only o2 is counted here: the written bytes do not make the new object visible before Commit.
    EXPECT_EQ(1, m_wpd.childCount(kCamera, L"o1"));
    ASSERT_EQ(S_OK, data->Commit(STGC_DEFAULT));
    data->Release();
    content->Release();

    // The test never chose an id for the new object, so it finds it by the name passed in the
    // values.
    std::wstring created = m_wpd.childNamed(kCamera, L"o1", L"new.txt");
    ASSERT_FALSE(created.empty());
    EXPECT_EQ("abc", m_wpd.data(kCamera, created.c_str()));
}

TEST_F(WpdSimulatorTest, AnInjectedFailureAnswersTheCall) {
    // Skip 0 and times 1 make just the first Open fail; the second, on the same device object,
    // goes through.
    m_wpd.failCall(L"IPortableDevice::Open", E_ACCESSDENIED, 0, 1);
    IPortableDeviceValues* client = create<IPortableDeviceValues>(CLSID_PortableDeviceValues);
    IPortableDevice* device = create<IPortableDevice>(CLSID_PortableDevice);
    EXPECT_EQ(E_ACCESSDENIED, device->Open(kCamera, client));
    EXPECT_EQ(S_OK, device->Open(kCamera, client));
    // The call answered with the injected failure counts too.
    EXPECT_EQ(2, m_wpd.callCount(L"IPortableDevice::Open"));
    device->Release();
    client->Release();
}

// Records the device-change messages a window receives.
struct DeviceChange {
    WPARAM event;
    DWORD deviceType;
    // Offset 28 is where dbcc_name starts: three DWORDs (12 bytes) and the class GUID (16 bytes)
    // precede it. The text is copied because the message's data is valid only while the message is
    // handled.
    std::wstring nameAtOffset28;
};

// Global because the window procedure is a plain callback without access to the fixture.
std::vector<DeviceChange> g_changes;

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Some device-change events carry no data, so a zero lParam must not be dereferenced.
    if (message == WM_DEVICECHANGE && lParam) {
        auto bytes = reinterpret_cast<const BYTE*>(lParam);
        g_changes.push_back({wParam, reinterpret_cast<const DEV_BROADCAST_HDR*>(bytes)->dbch_devicetype,
                             reinterpret_cast<const wchar_t*>(bytes + 28)});
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WpdSimulatorTest, PlugAndUnplugReachTheRegisteredWindow) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &recordingProcedure;
    windowClass.lpszClassName = L"kivo.test.DeviceChangeRecorder";
    RegisterClassW(&windowClass);
    // A message-only window receives no broadcasts, so what it records was sent to it directly.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(nullptr, window);
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    // The size of the structure with its one-character name: 28 + 2 bytes, padded to 32.
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_WPD;
    HDEVNOTIFY registration = win32::registerDeviceNotification(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(nullptr, registration);
    g_changes.clear();

    const wchar_t* phone = L"\\\\?\\usb#vid_0bb4&pid_0c02#PHONE7#{6ac27878-a6fa-4155-ba85-f98f491d4f33}";
    // This device was never added, so plugging also adds it. The window belongs to this thread, so
    // the sent message has been handled when the call returns and no message loop is needed.
    m_wpd.plugDevice(phone);
    m_wpd.unplugDevice(phone);

    ASSERT_EQ(2u, g_changes.size());
    // 0x8000 is DBT_DEVICEARRIVAL and 0x8004 below is DBT_DEVICEREMOVECOMPLETE, in the order of
    // the two calls.
    EXPECT_EQ(static_cast<WPARAM>(0x8000), g_changes[0].event);
    EXPECT_EQ(static_cast<WPARAM>(0x8004), g_changes[1].event);
    for (const DeviceChange& change : g_changes) {
        EXPECT_EQ(static_cast<DWORD>(DBT_DEVTYP_DEVICEINTERFACE), change.deviceType);
        EXPECT_EQ(phone, change.nameAtOffset28);
    }

    EXPECT_TRUE(win32::unregisterDeviceNotification(registration));
    // Without a registration the arrival must not reach the window, although it still exists; the
    // count therefore stays at 2.
    m_wpd.plugDevice(phone);
    EXPECT_EQ(2u, g_changes.size());
    DestroyWindow(window);
}

} // namespace
} // namespace test
} // namespace kivo
