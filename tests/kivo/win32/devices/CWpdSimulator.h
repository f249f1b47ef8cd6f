// An in-process Windows Portable Devices service for tests: devices with
// interface-path ids, their manager texts and properties, object trees with
// properties and data, transfers in both directions, injectable failures on
// every call and device arrival and removal sent as WM_DEVICECHANGE to the
// windows registered for GUID_DEVINTERFACE_WPD.
//
// A test scripts it through these methods and installs it behind the device
// seam (CSimulatedDeviceServices). The methods are virtual so that a host
// test reaches the simulator inside the test build of the DLL through a
// pointer alone, without linking its code.
#pragma once

#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <memory>
#include <string>

namespace kivo {
namespace test {

enum class WpdDeviceText { FriendlyName, Description, Manufacturer };

class CWpdSimulator {
public:
    CWpdSimulator();
    virtual ~CWpdSimulator();
    CWpdSimulator(const CWpdSimulator&) = delete;
    CWpdSimulator& operator=(const CWpdSimulator&) = delete;

    // ---- what the device seam hands over

    // The Portable Devices classes: the manager, both device classes and the
    // three collections.
    virtual bool servesClass(REFCLSID classId) const;
    virtual HRESULT createObject(REFCLSID classId, REFIID interfaceId, void** object);
    // Registrations for GUID_DEVINTERFACE_WPD; a fake handle, or null with
    // the last error set when "RegisterDeviceNotificationW" is made to fail.
    virtual HDEVNOTIFY registerNotification(HANDLE recipient, LPVOID filter, DWORD flags);
    virtual BOOL unregisterNotification(HDEVNOTIFY registration);

    // ---- devices

    // A device present from the start (no message), with its root object
    // "DEVICE" and no texts or properties.
    virtual void addDevice(const wchar_t* deviceId);
    // The manager's text of the device; null makes its two-call query fail.
    virtual void setDeviceText(const wchar_t* deviceId, WpdDeviceText which, const wchar_t* text);
    // A device property as GetDeviceProperty reports it (type REG_DWORD,
    // REG_MULTI_SZ ...); null data removes it.
    virtual void setDeviceProperty(const wchar_t* deviceId, const wchar_t* name, DWORD type, const void* data,
                                   DWORD size);
    void setDeviceType(const wchar_t* deviceId, DWORD type) {
        setDeviceProperty(deviceId, L"PortableDeviceType", REG_DWORD, &type, sizeof(type));
    }
    void setDeviceIcons(const wchar_t* deviceId, const std::wstring& firstIcon) {
        std::wstring multi = firstIcon + L'\0';
        setDeviceProperty(deviceId, L"Icons", REG_MULTI_SZ, multi.c_str(),
                          static_cast<DWORD>((multi.size() + 1) * sizeof(wchar_t)));
    }
    // Connects the device (adding it when new) and sends DBT_DEVICEARRIVAL;
    // unplugging sends DBT_DEVICEREMOVECOMPLETE, and every call on an open
    // connection fails from then on. The manager's list changes with
    // RefreshDeviceList, as Windows does it. A window of another thread must
    // be pumping messages.
    virtual void plugDevice(const wchar_t* deviceId);
    virtual void unplugDevice(const wchar_t* deviceId);

    // ---- objects

    // An object below parentId ("DEVICE" for the device's top level), in
    // the order added; it has no properties until they are set.
    virtual void addObject(const wchar_t* deviceId, const wchar_t* objectId, const wchar_t* parentId);
    virtual void setProperty(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key,
                             const PROPVARIANT& value);
    // A copy of the property (VT_EMPTY when absent); clear it with PropVariantClear.
    virtual PROPVARIANT property(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key) const;
    // The object's data, read through IPortableDeviceResources.
    virtual void setData(const wchar_t* deviceId, const wchar_t* objectId, const void* data, size_t size);
    virtual std::string data(const wchar_t* deviceId, const wchar_t* objectId) const;
    virtual bool hasObject(const wchar_t* deviceId, const wchar_t* objectId) const;
    // The id of the first child whose WPD_OBJECT_NAME is name; empty when none.
    virtual std::wstring childNamed(const wchar_t* deviceId, const wchar_t* parentId, const wchar_t* name) const;
    virtual int childCount(const wchar_t* deviceId, const wchar_t* parentId) const;

    void setText(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key, const wchar_t* text) {
        PROPVARIANT value;
        PropVariantInit(&value);
        value.vt = VT_LPWSTR;
        value.pwszVal = const_cast<LPWSTR>(text);
        setProperty(deviceId, objectId, key, value);
    }
    void setNumber(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key, ULONGLONG number) {
        PROPVARIANT value;
        PropVariantInit(&value);
        value.vt = VT_UI8;
        value.uhVal.QuadPart = number;
        setProperty(deviceId, objectId, key, value);
    }
    void setGuid(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key, GUID guid) {
        PROPVARIANT value;
        PropVariantInit(&value);
        value.vt = VT_CLSID;
        value.puuid = &guid;
        setProperty(deviceId, objectId, key, value);
    }
    // An OLE automation date, as WPD reports object dates.
    void setDate(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key, double date) {
        PROPVARIANT value;
        PropVariantInit(&value);
        value.vt = VT_DATE;
        value.date = date;
        setProperty(deviceId, objectId, key, value);
    }
    // A property the device reports as failed (VT_ERROR).
    void setErrorValue(const wchar_t* deviceId, const wchar_t* objectId, REFPROPERTYKEY key, HRESULT error) {
        PROPVARIANT value;
        PropVariantInit(&value);
        value.vt = VT_ERROR;
        value.scode = error;
        setProperty(deviceId, objectId, key, value);
    }
    // A folder or file with its name, original name, content type and format.
    void addFolder(const wchar_t* deviceId, const wchar_t* objectId, const wchar_t* parentId, const wchar_t* name) {
        addObject(deviceId, objectId, parentId);
        setText(deviceId, objectId, WPD_OBJECT_NAME, name);
        setGuid(deviceId, objectId, WPD_OBJECT_CONTENT_TYPE, WPD_CONTENT_TYPE_FOLDER);
        setGuid(deviceId, objectId, WPD_OBJECT_FORMAT, WPD_OBJECT_FORMAT_PROPERTIES_ONLY);
    }
    void addFile(const wchar_t* deviceId, const wchar_t* objectId, const wchar_t* parentId, const wchar_t* name,
                 const std::string& content) {
        addObject(deviceId, objectId, parentId);
        setText(deviceId, objectId, WPD_OBJECT_NAME, name);
        setText(deviceId, objectId, WPD_OBJECT_ORIGINAL_FILE_NAME, name);
        setGuid(deviceId, objectId, WPD_OBJECT_CONTENT_TYPE, WPD_CONTENT_TYPE_GENERIC_FILE);
        setNumber(deviceId, objectId, WPD_OBJECT_SIZE, content.size());
        setData(deviceId, objectId, content.data(), content.size());
    }

    // ---- transfers

    // What GetStream and CreateObjectWithPropertiesAndData report as the
    // optimal buffer size (0 allowed); 65,536 at first.
    virtual void setOptimalReadSize(DWORD size);
    virtual void setOptimalWriteSize(DWORD size);
    // Short transfers: each stream read delivers at most bytes, each write
    // takes at most bytes and reports that count; 0 lifts the limit.
    virtual void setReadLimit(DWORD bytes);
    virtual void setWriteLimit(DWORD bytes);
    // A device that makes a new object as soon as its data stream opens, as
    // some do: the object is there, empty, until the stream's Commit fills
    // it, and Revert leaves it behind.
    virtual void setCreatingObjectsOnOpen(bool creating);

    // ---- the script (call names in CCallScript.h; the streams count as
    // "IStream::Read", "IStream::Write", "IStream::Commit" and "IStream::Revert")

    virtual void failCall(const wchar_t* call, HRESULT result, int skip = 0, int times = -1);
    virtual void clearFailures();
    virtual int callCount(const wchar_t* call) const;
    // Opened connections to the device not yet closed or released.
    virtual int openConnections(const wchar_t* deviceId) const;
    // Notification registrations not yet unregistered.
    virtual int notificationRegistrations() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace test
} // namespace kivo
