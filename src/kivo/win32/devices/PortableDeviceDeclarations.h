// The parts of the Windows Portable Devices API (PortableDeviceApi) that the
// imaging file system calls. MinGW ships only the property-collection half
// (portabledevicetypes.h, used as it is); the device half is declared here in
// the published method order, since the real service calls these vtables.
//
// The GUIDs are defined once, in PortableDeviceDeclarations.cpp.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <ocidl.h>
#include <propidl.h>
#include <propkeydef.h>
#include <portabledevicetypes.h>

#include "kivo/win32/devices/DeviceInterfaceId.h"


// ---- classes

DEFINE_GUID(CLSID_PortableDeviceManager, 0x0af10cec, 0x2ecd, 0x4b92, 0x95, 0x81, 0x34, 0xf6, 0xae, 0x06, 0x37, 0xf3);
// As an ordinary include, DEFINE_GUID only declares a constant; initguid.h, included first by the
// one source file, turns these same lines into definitions. A wrong digit still compiles and
// links, and shows only when creating the object fails at run time.
DEFINE_GUID(CLSID_PortableDevice, 0x728a21c5, 0x3d9e, 0x48d7, 0x98, 0x10, 0x86, 0x48, 0x48, 0xf0, 0xf4, 0x04);
// Gives the same IPortableDevice interface as the class above, but its objects aggregate COM's
// free-threaded marshaler, so calls from another apartment go straight to the object and not
// through a proxy.
DEFINE_GUID(CLSID_PortableDeviceFTM, 0xf7c0039a, 0x4762, 0x488a, 0xb4, 0xb3, 0x76, 0x0e, 0xf9, 0xa1, 0xba, 0x9b);
DEFINE_GUID(CLSID_PortableDeviceKeyCollection, 0xde2d022d, 0x2480, 0x43be, 0x97, 0xf0, 0xd1, 0xfa, 0x2c, 0xf9, 0x8f,
            0x4f);
// Makes the lists of object ids that Delete, Move and Copy of IPortableDeviceContent take; each id
// goes in as a string PROPVARIANT.
DEFINE_GUID(CLSID_PortableDevicePropVariantCollection, 0x08a99e2f, 0x6d6d, 0x4b80, 0xaf, 0x5a, 0xba, 0xf2, 0xbc, 0xbe,
            0x4c, 0xb9);
// CLSID_PortableDeviceValues comes with portabledevicetypes.h.

// The device-interface class of WPD devices, for RegisterDeviceNotificationW.
DEFINE_GUID(GUID_DEVINTERFACE_WPD, 0x6ac27878, 0xa6fa, 0x4155, 0xba, 0x85, 0xf9, 0x8f, 0x49, 0x1d, 0x4f, 0x33);

// ---- interfaces

KIVO_DEVICE_INTERFACE_ID(IPortableDeviceManager, 0xa1567595, 0x4c2f, 0x4574, 0xa6, 0xfa, 0xec, 0xef, 0x91, 0x7b, 0x9a,
                         0x40);
// An interface id promises one exact vtable. Pairing an id with the wrong struct compiles, but
// calls would then land in the wrong slots, so change neither without the other.
KIVO_DEVICE_INTERFACE_ID(IPortableDevice, 0x625e2df8, 0x6392, 0x4cf0, 0x9a, 0xd1, 0x3c, 0xfa, 0x5f, 0x17, 0x77, 0x5c);
KIVO_DEVICE_INTERFACE_ID(IPortableDeviceContent, 0x6a96ed84, 0x7c73, 0x4480, 0x99, 0x38, 0xbf, 0x5a, 0xf4, 0x77, 0xd4,
                         0x26);
KIVO_DEVICE_INTERFACE_ID(IPortableDeviceProperties, 0x7f6d695c, 0x03df, 0x4439, 0xa8, 0x09, 0x59, 0x26, 0x6b, 0xee,
                         0xe3, 0xa6);
KIVO_DEVICE_INTERFACE_ID(IPortableDeviceResources, 0xfd8878ac, 0xd841, 0x4d17, 0x89, 0x1c, 0xe6, 0x82, 0x9c, 0xdb,
                         0x69, 0x34);
KIVO_DEVICE_INTERFACE_ID(IEnumPortableDeviceObjectIDs, 0x10ece955, 0xcf41, 0x4728, 0xbf, 0xa0, 0x41, 0xee, 0xdf, 0x1b,
                         0xbf, 0x19);
KIVO_DEVICE_INTERFACE_ID(IPortableDeviceDataStream, 0x88e04db3, 0x1012, 0x4d64, 0x99, 0x96, 0xf7, 0x03, 0xa9, 0x50,
                         0xd3, 0xf4);

// Parameter types of methods the library never calls.
struct IPortableDeviceCapabilities;
// An incomplete type is enough, as only pointers to it appear below. The methods that name it must
// stay declared even when uncalled, because each holds a vtable slot.
struct IPortableDeviceEventCallback;

// Finds devices before one is opened; the ids it returns are what IPortableDevice::Open takes.
// Counting from 0, IUnknown fills slots 0 to 2, so GetDevices is slot 3 and GetDeviceFriendlyName
// slot 5; dropping RefreshDeviceList would move the latter to 4 and misdirect every call after it.
struct IPortableDeviceManager : public IUnknown {
    // Takes two calls: a null array yields the number of devices in count, then an array of that
    // size receives the ids. The caller frees each returned string with CoTaskMemFree.
    STDMETHOD(GetDevices)(LPWSTR* deviceIds, DWORD* count) PURE;
    // The manager keeps its device list between calls, so a device plugged in later may not appear
    // in GetDevices until this has run.
    STDMETHOD(RefreshDeviceList)() PURE;
    // The length goes in and out in characters, terminating null included; a null name asks for
    // the length needed. The next two methods follow the same pattern.
    STDMETHOD(GetDeviceFriendlyName)(LPCWSTR deviceId, WCHAR* name, DWORD* length) PURE;
    STDMETHOD(GetDeviceDescription)(LPCWSTR deviceId, WCHAR* description, DWORD* length) PURE;
    STDMETHOD(GetDeviceManufacturer)(LPCWSTR deviceId, WCHAR* manufacturer, DWORD* length) PURE;
    // Unlike the string getters above, size counts bytes, not characters, and type receives a
    // registry type such as REG_DWORD. Check the type before reading data as a number.
    STDMETHOD(GetDeviceProperty)(LPCWSTR deviceId, LPCWSTR propertyName, BYTE* data, DWORD* size, DWORD* type) PURE;
    STDMETHOD(GetPrivateDevices)(LPWSTR* deviceIds, DWORD* count) PURE;
};

// One connection to one device. Open has to succeed before Content gives anything usable, and
// everything reached through Content depends on the connection staying open.
struct IPortableDevice : public IUnknown {
    // The clientInformation collection carries the WPD_CLIENT_ keys declared below; it is a
    // required argument, even if few of the keys are set.
    STDMETHOD(Open)(LPCWSTR deviceId, IPortableDeviceValues* clientInformation) PURE;
    // The HRESULT tells only whether the command reached the driver; the driver's own outcome is a
    // value inside results, so both need checking.
    STDMETHOD(SendCommand)(DWORD flags, IPortableDeviceValues* parameters, IPortableDeviceValues** results) PURE;
    STDMETHOD(Content)(IPortableDeviceContent** content) PURE;
    STDMETHOD(Capabilities)(IPortableDeviceCapabilities** capabilities) PURE;
    // Meant to be called from a second thread, since the thread whose request is pending is
    // blocked inside that request.
    STDMETHOD(Cancel)() PURE;
    // Ends the connection for every interface obtained from this device, not just this pointer.
    // Releasing the last reference closes it as well.
    STDMETHOD(Close)() PURE;
    STDMETHOD(Advise)(DWORD flags, IPortableDeviceEventCallback* callback, IPortableDeviceValues* parameters,
                      LPWSTR* cookie) PURE;
    STDMETHOD(Unadvise)(LPCWSTR cookie) PURE;
    STDMETHOD(GetPnPDeviceID)(LPWSTR* deviceId) PURE;
};

// Walks the ids that EnumObjects found. It yields ids only; names, sizes and types need a further
// IPortableDeviceProperties::GetValues call for each object.
struct IEnumPortableDeviceObjectIDs : public IUnknown {
    // Returns S_FALSE when fewer than count ids were left, which SUCCEEDED also accepts, so a loop
    // must look at fetched or compare with S_OK to end. Only the first fetched entries are set,
    // and the caller frees each with CoTaskMemFree.
    STDMETHOD(Next)(ULONG count, LPWSTR* objectIds, ULONG* fetched) PURE;
    STDMETHOD(Skip)(ULONG count) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumPortableDeviceObjectIDs** copy) PURE;
    STDMETHOD(Cancel)() PURE;
};

// Reads and writes the metadata of objects by id; the data itself goes through
// IPortableDeviceResources.
struct IPortableDeviceProperties : public IUnknown {
    STDMETHOD(GetSupportedProperties)(LPCWSTR objectId, IPortableDeviceKeyCollection** keys) PURE;
    STDMETHOD(GetPropertyAttributes)(LPCWSTR objectId, REFPROPERTYKEY key, IPortableDeviceValues** attributes) PURE;
    // Null keys ask for all properties, which can be slow on a device. S_FALSE means that some
    // could not be read: those entries hold an error value in place of the expected type, so each
    // getter's result needs its own check.
    STDMETHOD(GetValues)(LPCWSTR objectId, IPortableDeviceKeyCollection* keys, IPortableDeviceValues** values) PURE;
    // Properties succeed or fail one by one, and results holds an HRESULT for each key; a success
    // code from the call alone does not prove that every value was written.
    STDMETHOD(SetValues)(LPCWSTR objectId, IPortableDeviceValues* values, IPortableDeviceValues** results) PURE;
    STDMETHOD(Delete)(LPCWSTR objectId, IPortableDeviceKeyCollection* keys) PURE;
    STDMETHOD(Cancel)() PURE;
};

// Opens the data streams of objects. A resource is named by an object id and a property key,
// WPD_RESOURCE_DEFAULT being the one for a file's contents.
struct IPortableDeviceResources : public IUnknown {
    STDMETHOD(GetSupportedResources)(LPCWSTR objectId, IPortableDeviceKeyCollection** keys) PURE;
    STDMETHOD(GetResourceAttributes)(LPCWSTR objectId, REFPROPERTYKEY key, IPortableDeviceValues** attributes) PURE;
    // The mode is an STGM_ value such as STGM_READ. The driver reports in optimalBufferSize the
    // transfer size that suits it; reads in much smaller pieces work but cost more round trips.
    STDMETHOD(GetStream)(LPCWSTR objectId, REFPROPERTYKEY key, DWORD mode, DWORD* optimalBufferSize,
                         IStream** stream) PURE;
    // Removes resources from an object that stays in place, whereas IPortableDeviceContent::Delete
    // removes the objects themselves.
    STDMETHOD(Delete)(LPCWSTR objectId, IPortableDeviceKeyCollection* keys) PURE;
    STDMETHOD(Cancel)() PURE;
    STDMETHOD(CreateResource)(IPortableDeviceValues* attributes, IStream** data, DWORD* optimalWriteBufferSize,
                              LPWSTR* cookie) PURE;
};

// The data stream of a new object, as CreateObjectWithPropertiesAndData
// hands it out; once committed it names the object it made.
struct IPortableDeviceDataStream : public IStream {
    // Follows IStream's 14 slots: three from IUnknown, two from ISequentialStream and nine of its
    // own. The returned string is the caller's to free with CoTaskMemFree.
    STDMETHOD(GetObjectID)(LPWSTR* objectId) PURE;
    STDMETHOD(Cancel)() PURE;
};

// The way into a device's object tree: it lists, creates, deletes and moves objects, and hands out
// the property and resource interfaces that work on the same ids.
struct IPortableDeviceContent : public IUnknown {
    // Lists direct children only, so a full walk calls it again for each child, starting from
    // WPD_DEVICE_OBJECT_ID. A driver may ignore the filter, so callers still have to check what
    // comes back.
    STDMETHOD(EnumObjects)(DWORD flags, LPCWSTR parentId, IPortableDeviceValues* filter,
                           IEnumPortableDeviceObjectIDs** objects) PURE;
    STDMETHOD(Properties)(IPortableDeviceProperties** properties) PURE;
    // Despite its name this moves no data; it only returns the interface whose GetStream does.
    STDMETHOD(Transfer)(IPortableDeviceResources** resources) PURE;
    // Suits objects without data, such as folders: values names at least the parent and the
    // object's name, and the new id comes back at once.
    STDMETHOD(CreateObjectWithPropertiesOnly)(IPortableDeviceValues* values, LPWSTR* objectId) PURE;
    // The properties go first and the data follows through the stream, so WPD_OBJECT_SIZE must be
    // known beforehand. The object is complete only after the stream's Commit; query the stream
    // for IPortableDeviceDataStream to learn the new id.
    STDMETHOD(CreateObjectWithPropertiesAndData)(IPortableDeviceValues* values, IStream** data,
                                                 DWORD* optimalWriteBufferSize, LPWSTR* cookie) PURE;
    // The list may succeed in part: S_FALSE signals that, and results then tells the outcome for
    // each id in the order given.
    STDMETHOD(Delete)(DWORD options, IPortableDevicePropVariantCollection* objectIds,
                      IPortableDevicePropVariantCollection** results) PURE;
    // Object ids may change between connections, so an id kept for later has to be the persistent
    // unique id, turned back into a current object id here.
    STDMETHOD(GetObjectIDsFromPersistentUniqueIDs)(IPortableDevicePropVariantCollection* uniqueIds,
                                                   IPortableDevicePropVariantCollection** objectIds) PURE;
    STDMETHOD(Cancel)() PURE;
    // The destination is an object id on this same device, not a path. Drivers need not support
    // Move or Copy, so a caller needs another way when they fail.
    STDMETHOD(Move)(IPortableDevicePropVariantCollection* objectIds, LPCWSTR destinationFolderId,
                    IPortableDevicePropVariantCollection** results) PURE;
    STDMETHOD(Copy)(IPortableDevicePropVariantCollection* objectIds, LPCWSTR destinationFolderId,
                    IPortableDevicePropVariantCollection** results) PURE;
};

// ---- property keys

// Object properties.
DEFINE_PROPERTYKEY(WPD_OBJECT_PARENT_ID, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a, 0x3c, 3);
// Keys of one group share the GUID and differ only in the last number, here 4 against 3 for the
// parent. This is a display name and may lack the extension that WPD_OBJECT_ORIGINAL_FILE_NAME
// has.
DEFINE_PROPERTYKEY(WPD_OBJECT_NAME, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a, 0x3c, 4);
// The value is a GUID, one of the WPD_OBJECT_FORMAT_ constants below; WPD_OBJECT_CONTENT_TYPE
// likewise holds a WPD_CONTENT_TYPE_ GUID.
DEFINE_PROPERTYKEY(WPD_OBJECT_FORMAT, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a, 0x3c, 6);
DEFINE_PROPERTYKEY(WPD_OBJECT_CONTENT_TYPE, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a, 0x3c,
                   7);
// An unsigned 64-bit value; reading it as 32 bits would fail or cut off files of 4 GiB and more.
DEFINE_PROPERTYKEY(WPD_OBJECT_SIZE, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a, 0x3c, 11);
DEFINE_PROPERTYKEY(WPD_OBJECT_ORIGINAL_FILE_NAME, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a,
                   0x3c, 12);
DEFINE_PROPERTYKEY(WPD_OBJECT_DATE_CREATED, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a, 0x3c,
                   18);
DEFINE_PROPERTYKEY(WPD_OBJECT_DATE_MODIFIED, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a, 0x3c,
                   19);
DEFINE_PROPERTYKEY(WPD_OBJECT_DATE_AUTHORED, 0xef6b490d, 0x5cd8, 0x437a, 0xaf, 0xfc, 0xda, 0x8b, 0x60, 0xee, 0x4a,
                   0x3c, 20);

// Device properties, read from the device object "DEVICE".
DEFINE_PROPERTYKEY(WPD_DEVICE_SERIAL_NUMBER, 0x26d4979a, 0xe643, 0x4626, 0x9e, 0x2b, 0x73, 0x6d, 0xc0, 0xc9, 0x2f, 0xdc,
                   9);

// Storage properties.
DEFINE_PROPERTYKEY(WPD_STORAGE_FREE_SPACE_IN_BYTES, 0x01a3057a, 0x74d6, 0x4e80, 0xbe, 0xa7, 0xdc, 0x4c, 0x21, 0x2c,
                   0xe5, 0x0a, 5);

// Client information, handed to IPortableDevice::Open.
DEFINE_PROPERTYKEY(WPD_CLIENT_NAME, 0x204d9f0c, 0x2292, 0x4080, 0x9f, 0x42, 0x40, 0x66, 0x4e, 0x70, 0xf8, 0x59, 2);
DEFINE_PROPERTYKEY(WPD_CLIENT_MAJOR_VERSION, 0x204d9f0c, 0x2292, 0x4080, 0x9f, 0x42, 0x40, 0x66, 0x4e, 0x70, 0xf8, 0x59,
                   3);
DEFINE_PROPERTYKEY(WPD_CLIENT_MINOR_VERSION, 0x204d9f0c, 0x2292, 0x4080, 0x9f, 0x42, 0x40, 0x66, 0x4e, 0x70, 0xf8, 0x59,
                   4);
DEFINE_PROPERTYKEY(WPD_CLIENT_REVISION, 0x204d9f0c, 0x2292, 0x4080, 0x9f, 0x42, 0x40, 0x66, 0x4e, 0x70, 0xf8, 0x59, 5);
// Sets the impersonation level under which the driver may act for this client when the device is
// opened.
DEFINE_PROPERTYKEY(WPD_CLIENT_SECURITY_QUALITY_OF_SERVICE, 0x204d9f0c, 0x2292, 0x4080, 0x9f, 0x42, 0x40, 0x66, 0x4e,
                   0x70, 0xf8, 0x59, 8);

// The default resource of an object: its data.
DEFINE_PROPERTYKEY(WPD_RESOURCE_DEFAULT, 0xe81e79be, 0x34f0, 0x41bf, 0xb5, 0x3f, 0xf1, 0xa0, 0x6a, 0xe8, 0x78, 0x42, 0);

// ---- content types

DEFINE_GUID(WPD_CONTENT_TYPE_FUNCTIONAL_OBJECT, 0x99ed0160, 0x17ff, 0x4c44, 0x9d, 0x98, 0x1d, 0x7a, 0x6f, 0x94, 0x19,
            0x21);
// Storages are functional objects, not folders, so a walk from the root has to descend into both
// types to reach files.
DEFINE_GUID(WPD_CONTENT_TYPE_FOLDER, 0x27e2e392, 0xa111, 0x48e0, 0xab, 0x0c, 0xe1, 0x77, 0x05, 0xa0, 0x5f, 0x85);
DEFINE_GUID(WPD_CONTENT_TYPE_IMAGE, 0xef2107d5, 0xa52a, 0x4243, 0xa2, 0x6b, 0x62, 0xd4, 0x17, 0x6d, 0x76, 0x03);
DEFINE_GUID(WPD_CONTENT_TYPE_DOCUMENT, 0x680adf52, 0x950a, 0x4041, 0x9b, 0x41, 0x65, 0xe3, 0x93, 0x64, 0x81, 0x55);
DEFINE_GUID(WPD_CONTENT_TYPE_AUDIO, 0x4ad2c85e, 0x5e2d, 0x45e5, 0x88, 0x64, 0x4f, 0x22, 0x9e, 0x3c, 0x6c, 0xf0);
DEFINE_GUID(WPD_CONTENT_TYPE_VIDEO, 0x9261b03c, 0x3d78, 0x4519, 0x85, 0xe3, 0x02, 0xc5, 0xe1, 0xf5, 0x0b, 0xb9);
DEFINE_GUID(WPD_CONTENT_TYPE_PLAYLIST, 0x1a33f7e4, 0xaf13, 0x48f5, 0x99, 0x4e, 0x77, 0x36, 0x9d, 0xfe, 0x04, 0xa3);
DEFINE_GUID(WPD_CONTENT_TYPE_PROGRAM, 0xd269f96a, 0x247c, 0x4bff, 0x98, 0xfb, 0x97, 0xf3, 0xc4, 0x92, 0x20, 0xe6);
DEFINE_GUID(WPD_CONTENT_TYPE_GENERIC_FILE, 0x0085e0a6, 0x8d34, 0x45d7, 0xbc, 0x5c, 0x44, 0x7e, 0x59, 0xc7, 0x3d, 0x48);
DEFINE_GUID(WPD_CONTENT_TYPE_UNSPECIFIED, 0x28d8d31e, 0x249c, 0x454e, 0xaa, 0xbc, 0x34, 0x88, 0x31, 0x68, 0xe6, 0x34);

// ---- object formats
//
// All but two are {XXXX0000-AE6C-4804-98BA-C57B46965FE7}, XXXX being the
// Media Transfer Protocol's object format code.
#define KIVO_WPD_OBJECT_FORMAT(name, code) \
    DEFINE_GUID(WPD_OBJECT_FORMAT_##name, static_cast<unsigned long>(code) << 16, 0xae6c, 0x4804, 0x98, 0xba, 0xc5, 0x7b, 0x46, 0x96, 0x5f, 0xe7)

// The code lands in the upper half of the GUID's first field: 0x3000 shifted by 16 gives
// 0x30000000, hence {30000000-AE6C-4804-98BA-C57B46965FE7}.
KIVO_WPD_OBJECT_FORMAT(UNSPECIFIED, 0x3000);
KIVO_WPD_OBJECT_FORMAT(PROPERTIES_ONLY, 0x3001);
KIVO_WPD_OBJECT_FORMAT(SCRIPT, 0x3002);
KIVO_WPD_OBJECT_FORMAT(EXECUTABLE, 0x3003);
KIVO_WPD_OBJECT_FORMAT(TEXT, 0x3004);
KIVO_WPD_OBJECT_FORMAT(HTML, 0x3005);
KIVO_WPD_OBJECT_FORMAT(DPOF, 0x3006);
KIVO_WPD_OBJECT_FORMAT(AIFF, 0x3007);
KIVO_WPD_OBJECT_FORMAT(WAVE, 0x3008);
KIVO_WPD_OBJECT_FORMAT(MP3, 0x3009);
KIVO_WPD_OBJECT_FORMAT(AVI, 0x300a);
KIVO_WPD_OBJECT_FORMAT(MPEG, 0x300b);
KIVO_WPD_OBJECT_FORMAT(ASF, 0x300c);
// JPEG files may be reported as EXIF or as JFIF, so code that looks for JPEG has to match both.
KIVO_WPD_OBJECT_FORMAT(EXIF, 0x3801);
KIVO_WPD_OBJECT_FORMAT(BMP, 0x3804);
KIVO_WPD_OBJECT_FORMAT(CIFF, 0x3805);
KIVO_WPD_OBJECT_FORMAT(GIF, 0x3807);
KIVO_WPD_OBJECT_FORMAT(JFIF, 0x3808);
KIVO_WPD_OBJECT_FORMAT(PCD, 0x3809);
KIVO_WPD_OBJECT_FORMAT(PICT, 0x380a);
KIVO_WPD_OBJECT_FORMAT(PNG, 0x380b);
KIVO_WPD_OBJECT_FORMAT(TIFF, 0x380d);
KIVO_WPD_OBJECT_FORMAT(TIFFIT, 0x380e);
KIVO_WPD_OBJECT_FORMAT(JP2, 0x380f);
KIVO_WPD_OBJECT_FORMAT(JPX, 0x3810);
// From here on the codes have their top bit set, and the macro's cast matters: 0xb104 shifted by
// 16 is 0xB1040000, too large for a signed 32-bit int.
KIVO_WPD_OBJECT_FORMAT(MICROSOFT_WFC, 0xb104);
KIVO_WPD_OBJECT_FORMAT(WINDOWSIMAGEFORMAT, 0xb881);
KIVO_WPD_OBJECT_FORMAT(WMA, 0xb901);
KIVO_WPD_OBJECT_FORMAT(OGG, 0xb902);
KIVO_WPD_OBJECT_FORMAT(AAC, 0xb903);
KIVO_WPD_OBJECT_FORMAT(FLAC, 0xb906);
KIVO_WPD_OBJECT_FORMAT(WMV, 0xb981);
KIVO_WPD_OBJECT_FORMAT(MP4, 0xb982);
KIVO_WPD_OBJECT_FORMAT(MP2, 0xb983);
// A name starting with a digit works only because the macro pastes it behind WPD_OBJECT_FORMAT_,
// which makes a valid identifier.
KIVO_WPD_OBJECT_FORMAT(3GP, 0xb984);
KIVO_WPD_OBJECT_FORMAT(ABSTRACT_MEDIACAST, 0xba0b);
KIVO_WPD_OBJECT_FORMAT(WPLPLAYLIST, 0xba10);
KIVO_WPD_OBJECT_FORMAT(M3UPLAYLIST, 0xba11);
KIVO_WPD_OBJECT_FORMAT(MPLPLAYLIST, 0xba12);
KIVO_WPD_OBJECT_FORMAT(ASXPLAYLIST, 0xba13);
KIVO_WPD_OBJECT_FORMAT(PLSPLAYLIST, 0xba14);
KIVO_WPD_OBJECT_FORMAT(XML, 0xba82);
KIVO_WPD_OBJECT_FORMAT(MICROSOFT_WORD, 0xba83);
KIVO_WPD_OBJECT_FORMAT(MICROSOFT_EXCEL, 0xba85);
KIVO_WPD_OBJECT_FORMAT(MICROSOFT_POWERPOINT, 0xba86);
KIVO_WPD_OBJECT_FORMAT(VCALENDAR1, 0xbe02);

// Spelled out in full because the macro varies only the first field, and this GUID and the next
// differ in the others too.
DEFINE_GUID(WPD_OBJECT_FORMAT_ICON, 0x077232ed, 0x102c, 0x4638, 0x9c, 0x22, 0x83, 0xf1, 0x42, 0xbf, 0xc8, 0x22);
DEFINE_GUID(WPD_OBJECT_FORMAT_M4A, 0x30aba7ac, 0x6ffd, 0x4c23, 0xa3, 0x59, 0x3e, 0x9b, 0x52, 0xf3, 0xf1, 0xc8);

// ---- constants

// The object id of a device's root object.
#define WPD_DEVICE_OBJECT_ID L"DEVICE"

// IPortableDeviceContent::Delete options.
enum DELETE_OBJECT_OPTIONS {
    // An object that still has children is then not deleted and the call reports a failure for it.
    PORTABLE_DEVICE_DELETE_NO_RECURSION = 0,
    PORTABLE_DEVICE_DELETE_WITH_RECURSION = 1,
};

// Values of the device property "PortableDeviceType".
enum WPD_DEVICE_TYPES {
    // Being 0, this is also what a zero-initialized variable holds after a failed read, so the
    // result of the read has to be checked separately.
    WPD_DEVICE_TYPE_GENERIC = 0,
    WPD_DEVICE_TYPE_CAMERA = 1,
    WPD_DEVICE_TYPE_MEDIA_PLAYER = 2,
    WPD_DEVICE_TYPE_PHONE = 3,
    WPD_DEVICE_TYPE_VIDEO = 4,
    WPD_DEVICE_TYPE_PERSONAL_INFORMATION_MANAGER = 5,
    WPD_DEVICE_TYPE_AUDIO_RECORDER = 6,
};
