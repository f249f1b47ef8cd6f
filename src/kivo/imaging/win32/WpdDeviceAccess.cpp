/*
 * Wraps the WPD device manager and device interfaces in functions that turn each unsuccessful COM
 * step into CWpdImagingError. The ids from getDeviceIds are what the other queries, the device
 * openings and the URI fragments take. Queries for a device's texts, type and icon catch that
 * error and answer with a fallback, while opening, reading values and deleting let it reach the
 * caller. openDeviceContent makes a new connection on every call, introducing itself with
 * createClientInformation, and getDeviceValues is built on it. No connection or result is kept
 * between calls.
 */
#include "kivo/imaging/win32/WpdDeviceAccess.h"

#include "kivo/CArray.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CStringTokenizerEnum.h"
#include "kivo/CURI.h"
#include "kivo/IArray.h"
#include "kivo/IIconFactory.h"
#include "kivo/IPathes.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::TComPointer;
using kivo::win32::createDeviceServiceObject;

namespace {

// Borrows the String's own buffer, and the cast holds only for text already in wide form, hence
// the toWChar before it. A temporary String passed here lives until the end of the full
// expression, long enough for a COM call in that same expression.
const wchar_t* wideData(const String& text) {
    return static_cast<const wchar_t*>(text->getData());
}

// The friendly name, description and manufacturer queries share this signature, which lets
// deviceText serve all three.
typedef HRESULT(STDMETHODCALLTYPE IPortableDeviceManager::*DeviceTextQuery)(LPCWSTR, WCHAR*, DWORD*);

// Length first, then the text.
String deviceText(IPortableDeviceManager* manager, DeviceTextQuery query, const String& deviceId,
                  const char* sizeMessage, const char* textMessage) {
    // Only CWpdImagingError becomes an empty text; anything else, such as a failed allocation,
    // still reaches the caller.
    try {
        String id = String::toWChar(deviceId);
        DWORD length = 0;
        KIVO_WPD_CHECK((manager->*query)(wideData(id), nullptr, &length), sizeMessage);
        // One unit more than asked for, so that a text without its NUL still ends.
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
        // The call is told the length without the spare unit, which therefore stays zero: for a
        // length of 6 the buffer has 7 units and the call may fill 6.
        DWORD given = length;
        KIVO_WPD_CHECK((manager->*query)(wideData(id), buffer.data(), &given), textMessage);
        return String::fromWChar(buffer.data());
    } catch (const CWpdImagingError&) {
        return String();
    }
}

// True for "C:\icons.dll", where the second character is a colon.
bool hasDrive(const String& path) {
    return path->charAt(1) == ':';
}

// The first string of the multi-string, read no further than the call wrote.
String readIconsText(IPortableDeviceManager* manager, const String& deviceId) {
    String id = String::toWChar(deviceId);
    DWORD size = 0;
    DWORD type = 0;
    KIVO_WPD_CHECK(manager->GetDeviceProperty(wideData(id), L"Icons", nullptr, &size, &type),
                   "could not get size for icon uri");
    // The size counts bytes and the buffer counts units: 10 bytes make 5 + 1 = 6 units. An odd
    // size fits as well, since 5 bytes make 3 units, which is 6 bytes.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD given = size;
    KIVO_WPD_CHECK(manager->GetDeviceProperty(wideData(id), L"Icons", reinterpret_cast<BYTE*>(buffer.data()), &given,
                                              &type),
                   "could not get size for icon uri");
    // Taking the smaller number keeps the scan inside the buffer even if the second call reports
    // more than the first. wcsnlen then stops at the first NUL, which ends the first string.
    size_t units = std::min<size_t>(given, size) / sizeof(wchar_t);
    return String::fromWChar(buffer.data(), static_cast<int>(wcsnlen(buffer.data(), units)));
}

} // namespace

// The parts go in the order scheme, path, host, port, user info, query, fragment, so the path
// comes before the host. The host is empty text, while the absent parts are null.
P<IURI> makeDeviceURI(const String& path, const String& deviceId) {
    return CURI::createFromParts(String("wpd"), path, String(""), String(nullptr), String(nullptr), String(nullptr),
                                 deviceId);
}

// Steps through the whole path and keeps the last segment seen, so "/o5/o9/" leads to "o9".
String getObjectIdFromURI(const IURI* uri) {
    CStringTokenizerEnum segments(uri->getPath(), L'/');
    String last(nullptr);
    while (segments.hasMore())
        last = segments.next();
    if (last->isEmpty())
        return String::fromWChar(L"");
    // A slash still attached to the segment is cut off, turning "o9/" into the bare id that the
    // device knows.
    if (last->endsWith(L"/"))
        last = last.subString(0, last->getLength() - 1);
    return String::fromWChar(wideData(String::toWChar(last)));
}

// The values stay in a TComPointer until all are set, so a failing step does not hand out a
// half-filled object. The caller releases the result.
IPortableDeviceValues* createClientInformation() {
    TComPointer<IPortableDeviceValues> client;
    KIVO_WPD_CHECK(
        createDeviceServiceObject(CLSID_PortableDeviceValues, IID_IPortableDeviceValues, client.receiveVoid()),
        "could not create client information");
    KIVO_WPD_CHECK(client->SetStringValue(WPD_CLIENT_NAME, L"Kivo"), "could not set the wpd client name");
    KIVO_WPD_CHECK(client->SetUnsignedIntegerValue(WPD_CLIENT_MAJOR_VERSION, 1),
                   "could not set the wpd client major version");
    KIVO_WPD_CHECK(client->SetUnsignedIntegerValue(WPD_CLIENT_MINOR_VERSION, 0),
                   "could not set the wpd client minor version");
    KIVO_WPD_CHECK(client->SetUnsignedIntegerValue(WPD_CLIENT_REVISION, 0), "could not set the wpd client revision");
    KIVO_WPD_CHECK(client->SetUnsignedIntegerValue(WPD_CLIENT_SECURITY_QUALITY_OF_SERVICE, SECURITY_IMPERSONATION),
                   "could not set the wpd client qos value");
    return client.detach();
}

// Asks for the count first, then for the ids. Each id is a string allocated for the caller, so it
// has to be freed here on every way out of the copying.
P<IEnum> getDeviceIds(IPortableDeviceManager* manager) {
    P<IArray> ids = createArray();
    DWORD count = 0;
    KIVO_WPD_CHECK(manager->GetDevices(nullptr, &count), "error fetching device count from device manager");
    std::vector<LPWSTR> reported(count, nullptr);
    KIVO_WPD_CHECK(manager->GetDevices(reported.data(), &count), "error fetching device id data");
    // The second call may report fewer devices than the first, and the unused entries are dropped.
    // The minimum stops a larger count from padding the list with nulls.
    reported.resize(std::min<size_t>(count, reported.size()));
    try {
        // Nothing is freed inside this loop, so the handler can free the complete list without
        // freeing an id twice.
        for (LPWSTR id : reported)
            ids->add(String::fromWChar(id).get());
    } catch (...) {
        for (LPWSTR id : reported)
            CoTaskMemFree(id);
        throw;
    }
    for (LPWSTR id : reported)
        CoTaskMemFree(id);
    return enumerateArray(ids);
}

String getDeviceFriendlyName(IPortableDeviceManager* manager, const String& deviceId) {
    return deviceText(manager, &IPortableDeviceManager::GetDeviceFriendlyName, deviceId,
                      "could not fetch size of friendly name", "could not fetch friendly name");
}

String getDeviceDescription(IPortableDeviceManager* manager, const String& deviceId) {
    return deviceText(manager, &IPortableDeviceManager::GetDeviceDescription, deviceId,
                      "could not fetch size of description", "could not fetch description");
}

String getDeviceManufacturer(IPortableDeviceManager* manager, const String& deviceId) {
    return deviceText(manager, &IPortableDeviceManager::GetDeviceManufacturer, deviceId,
                      "could not fetch size of vendor name", "could not fetch vendor name");
}

// Translates the WPD constant case by case because ImagingDeviceType has its own numbering. A
// value without a case counts as unknown, just like a failed read.
int32_t getDeviceType(IPortableDeviceManager* manager, const String& deviceId) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    try {
        KIVO_WPD_CHECK(manager->GetDeviceProperty(wideData(String::toWChar(deviceId)), L"PortableDeviceType",
                                                  reinterpret_cast<BYTE*>(&value), &size, &type),
                       "could not get type property from device");
    } catch (const CWpdImagingError&) {
        return kUnknownDevice;
    }
    switch (value) {
    case WPD_DEVICE_TYPE_GENERIC:
        return kGenericDevice;
    case WPD_DEVICE_TYPE_CAMERA:
        return kCameraDevice;
    case WPD_DEVICE_TYPE_MEDIA_PLAYER:
        return kMediaPlayerDevice;
    case WPD_DEVICE_TYPE_PHONE:
        return kPhoneDevice;
    case WPD_DEVICE_TYPE_VIDEO:
        return kVideoDevice;
    default:
        return kUnknownDevice;
    }
}

// The property may contain environment variables, so they are expanded before the text is tested
// for a drive.
P<IURI> getDeviceIconURI(IPortableDeviceManager* manager, const String& deviceId) {
    String text(nullptr);
    try {
        text = readIconsText(manager, deviceId);
    } catch (const CWpdImagingError&) {
        return getGlobalInstance<IIconFactory>()->getStockIconURI(6);
    }
    String expanded = getGlobalInstance<IPathes>()->expandEnvironmentStrings(text);
    if (hasDrive(expanded)) {
        // The file URI is made only for its parts, which are then put together again under the
        // "winresicon" scheme. Text without a drive is appended to the scheme as it is.
        P<IURI> file = nativePathToUri(expanded);
        return CURI::createFromParts(String("winresicon"), file->getPath(), file->getHost(), file->getPort(),
                                     file->getUserInfo(), file->getQuery(), file->getFragment());
    }
    return CURI::create(String("winresicon:") + expanded);
}

IPortableDeviceValues* getDeviceValues(const String& deviceId, IPortableDeviceKeyCollection* keys) {
    // Checked before keys, so an empty id raises even when there is nothing to read.
    if (deviceId->isEmpty())
        throw CWpdImagingError(String("Unknown Device."), String("CWpdImagingError"), 0, 0, String("unknown file"));
    if (!keys)
        return nullptr;
    TComPointer<IPortableDeviceContent> content(openDeviceContent(deviceId, String("Error createding device")));
    TComPointer<IPortableDeviceProperties> properties;
    KIVO_WPD_CHECK(content->Properties(properties.receive()), "could not get device properties");
    // Only the properties interface is needed from here on, so this reference is given up before
    // the values are read.
    content.reset();
    TComPointer<IPortableDeviceValues> values;
    KIVO_WPD_CHECK(properties->GetValues(WPD_DEVICE_OBJECT_ID, keys, values.receive()),
                   "could not get device properties");
    return values.detach();
}

IPortableDeviceContent* openDeviceContent(const String& deviceId, const String& createMessage) {
    TComPointer<IPortableDevice> device;
    KIVO_WPD_CHECK(createDeviceServiceObject(CLSID_PortableDeviceFTM, IID_IPortableDevice, device.receiveVoid()),
                   createMessage);
    {
        // The inner scope releases the client information as soon as the device has been opened.
        TComPointer<IPortableDeviceValues> client(createClientInformation());
        KIVO_WPD_CHECK(device->Open(wideData(String::toWChar(deviceId)), client.get()), "could not open device");
    }
    TComPointer<IPortableDeviceContent> content;
    KIVO_WPD_CHECK(device->Content(content.receive()), "could not get content from device");
    // The local device reference ends with this function; the content reference is all the caller
    // receives and has to release.
    return content.detach();
}

void deleteDeviceObject(IPortableDeviceContent* content, const std::wstring& objectId, bool recursive) {
    TComPointer<IPortableDevicePropVariantCollection> objects;
    KIVO_WPD_CHECK(createDeviceServiceObject(CLSID_PortableDevicePropVariantCollection,
                                             IID_IPortableDevicePropVariantCollection, objects.receiveVoid()),
                   "could not create file collection object");
    // Includes the terminating NUL: the id "o9" takes (2 + 1) * 2 = 6 bytes.
    size_t bytes = (objectId.size() + 1) * sizeof(wchar_t);
    // PropVariantClear frees a VT_LPWSTR with CoTaskMemFree, so the text has to come from the
    // matching allocator.
    auto buffer = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    // E_OUTOFMEMORY is not S_OK, so this check always throws and the copy below never sees a null
    // buffer.
    if (!buffer)
        KIVO_WPD_CHECK(E_OUTOFMEMORY, "could not create file collection object content");
    memcpy(buffer, objectId.c_str(), bytes);
    PROPVARIANT selected;
    PropVariantInit(&selected);
    selected.vt = VT_LPWSTR;
    selected.pwszVal = buffer;
    // The collection keeps a copy of its own.
    HRESULT added = objects->Add(&selected);
    // Cleared before the result is checked; the other way round, a failed Add would leak the text.
    PropVariantClear(&selected);
    KIVO_WPD_CHECK(added, "could not select file to be deleted");
    DWORD options = recursive ? PORTABLE_DEVICE_DELETE_WITH_RECURSION : PORTABLE_DEVICE_DELETE_NO_RECURSION;
    // The null last argument means that no results for the single objects are requested.
    KIVO_WPD_CHECK(content->Delete(options, objects.get(), nullptr), "could not delete the file");
}

} // namespace win32
} // namespace imaging
} // namespace kivo
