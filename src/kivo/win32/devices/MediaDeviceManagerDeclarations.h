// The parts of the Windows Media Device Manager API (mswmdm) that the
// media-player file system calls, and the callback interfaces it implements.
// MinGW has no WMDM header; these follow the published method order, since
// the device manager calls the library's operation, progress and
// notification objects through these vtables.
//
// The GUIDs are defined once, in MediaDeviceManagerDeclarations.cpp.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <objbase.h>
#include <ocidl.h>

#include "kivo/win32/devices/DeviceInterfaceId.h"

// ---- class

DEFINE_GUID(CLSID_MediaDevMgr, 0x25baad81, 0x3560, 0x11d3, 0x84, 0x71, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);

// ---- interfaces

KIVO_DEVICE_INTERFACE_ID(IWMDeviceManager, 0x1dcb3a00, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);
// The eleven numbers must match the published id exactly. A wrong digit still compiles, but
// QueryInterface then answers E_NOINTERFACE at run time.
KIVO_DEVICE_INTERFACE_ID(IWMDeviceManager2, 0x923e5249, 0x8731, 0x4c5b, 0x9b, 0x1c, 0xb8, 0xb6, 0x0b, 0x6e, 0x46,
                         0xaf);
KIVO_DEVICE_INTERFACE_ID(IWMDeviceManager3, 0xaf185c41, 0x100d, 0x46ed, 0xbe, 0x2e, 0x9c, 0xe8, 0xc4, 0x45, 0x94,
                         0xef);
KIVO_DEVICE_INTERFACE_ID(IWMDMEnumDevice, 0x1dcb3a01, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);
// The macro only declares the struct and ties the id to it; the methods follow in the definition
// of the same name further down.
KIVO_DEVICE_INTERFACE_ID(IWMDMDevice, 0x1dcb3a02, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);
KIVO_DEVICE_INTERFACE_ID(IWMDMDevice2, 0xe34f3d37, 0x9d67, 0x4fc1, 0x92, 0x52, 0x62, 0xd2, 0x8b, 0x2f, 0x8b, 0x55);
KIVO_DEVICE_INTERFACE_ID(IWMDMEnumStorage, 0x1dcb3a05, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);
KIVO_DEVICE_INTERFACE_ID(IWMDMStorage, 0x1dcb3a06, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);
// Each later version of an interface has an id of its own. A pointer to the first version must go
// through QueryInterface to reach the second; a cast would call slots that the object may not
// have.
KIVO_DEVICE_INTERFACE_ID(IWMDMStorage2, 0x1ed5a144, 0x5cd5, 0x4683, 0x9e, 0xff, 0x72, 0xcb, 0xdb, 0x2d, 0x95, 0x33);
KIVO_DEVICE_INTERFACE_ID(IWMDMStorage3, 0x97717eea, 0x926a, 0x464e, 0x96, 0xa4, 0x24, 0x7b, 0x02, 0x16, 0x02, 0x6e);
KIVO_DEVICE_INTERFACE_ID(IWMDMStorageGlobals, 0x1dcb3a07, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb,
                         0xc0);
KIVO_DEVICE_INTERFACE_ID(IWMDMStorageControl, 0x1dcb3a08, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb,
                         0xc0);
KIVO_DEVICE_INTERFACE_ID(IWMDMStorageControl2, 0x972c2e88, 0xbd6c, 0x4125, 0x8e, 0x09, 0x84, 0xf8, 0x37, 0xe6, 0x37,
                         0xb6);
KIVO_DEVICE_INTERFACE_ID(IWMDMStorageControl3, 0xb3266365, 0xd4f3, 0x4696, 0x8d, 0x53, 0xbd, 0x27, 0xec, 0x60, 0x99,
                         0x3a);
KIVO_DEVICE_INTERFACE_ID(IWMDMMetaData, 0xec3b0663, 0x0951, 0x460a, 0x9a, 0x80, 0x0d, 0xce, 0xed, 0x3c, 0x04, 0x3c);
KIVO_DEVICE_INTERFACE_ID(IWMDMOperation, 0x1dcb3a0b, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);
KIVO_DEVICE_INTERFACE_ID(IWMDMOperation2, 0x33445b48, 0x7df7, 0x425c, 0xad, 0x8f, 0x0f, 0xc6, 0xd8, 0x2f, 0x9f, 0x75);
KIVO_DEVICE_INTERFACE_ID(IWMDMOperation3, 0xd1f9b46a, 0x9ca8, 0x46d8, 0x9d, 0x0f, 0x1e, 0xc9, 0xba, 0xe5, 0x49, 0x19);
// For the callback interfaces the direction is reversed: the library's own objects are asked for
// these ids, and must return the pointer whose vtable fits the id.
KIVO_DEVICE_INTERFACE_ID(IWMDMProgress, 0x1dcb3a0c, 0x33ed, 0x11d3, 0x84, 0x70, 0x00, 0xc0, 0x4f, 0x79, 0xdb, 0xc0);
KIVO_DEVICE_INTERFACE_ID(IWMDMProgress2, 0x3a43f550, 0xb383, 0x4e92, 0xb0, 0x4a, 0xe6, 0xbb, 0xc6, 0x60, 0xfe, 0xfc);
KIVO_DEVICE_INTERFACE_ID(IWMDMProgress3, 0x21de01cb, 0x3bb4, 0x4929, 0xb2, 0x1a, 0x17, 0xaf, 0x3f, 0x80, 0xf6, 0x58);
KIVO_DEVICE_INTERFACE_ID(IWMDMNotification, 0x3f5e95c0, 0x0f43, 0x4ed4, 0x93, 0xd2, 0xc8, 0x9a, 0x45, 0xd5, 0x9b,
                         0x81);

// ---- structures

#define WMDM_MAC_LENGTH 8
// Fixes the layout of WMDMID: 4 + 4 + 128 + 4 bytes make the 140 that the source file asserts.
#define WMDMID_LENGTH 128

// The device manager's format descriptions travel as these two; only the
// audio one is ever looked into.
typedef WAVEFORMATEX _WAVEFORMATEX;
// Stays an incomplete type, so video formats can be passed on by pointer but neither read nor
// allocated here.
struct _VIDEOINFOHEADER;

// pID is a fixed array of bytes, and SerialNumberLength tells how many of them count. Do not look
// for a terminator.
typedef struct __WMDMID {
    UINT cbSize;
    DWORD dwVendorID;
    BYTE pID[WMDMID_LENGTH];
    UINT SerialNumberLength;
} WMDMID, *PWMDMID;

// Six words, 12 bytes. SYSTEMTIME has eight words, with a day of the week in the middle and
// milliseconds at the end, so convert field by field and never by a cast.
typedef struct _WMDMDATETIME {
    WORD wYear;
    WORD wMonth;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
} WMDMDATETIME, *PWMDMDATETIME;

// The asserted 32 bytes are 16 + 4 + 4 + 8 and hold for four-byte pointers; with eight-byte
// pointers, padding and pData would bring it to 40.
typedef struct __OPAQUECOMMAND {
    GUID guidCommand;
    DWORD dwDataLen;
    BYTE* pData;
    BYTE abMAC[WMDM_MAC_LENGTH];
} OPAQUECOMMAND;

// Six four-byte fields and the 12-byte date make 36 bytes. The date is embedded, not pointed to.
typedef struct __WMDMRIGHTS {
    UINT cbSize;
    DWORD dwContentType;
    DWORD fuFlags;
    DWORD fuRights;
    DWORD dwAppSec;
    DWORD dwPlaybackCount;
    WMDMDATETIME ExpirationDate;
} WMDMRIGHTS, *PWMDMRIGHTS;

typedef struct _WMFILECAPABILITIES {
    LPWSTR pwszMimeType;
    DWORD dwReserved;
} WMFILECAPABILITIES;

// The struct has no field for the number of tags, so the array itself must show where it ends.
typedef struct tagWMDMMetadataView {
    WCHAR* pwszViewName;
    DWORD nDepth;
    WCHAR** ppwszTags;
} WMDMMetadataView;

// The values are part of the device manager's binary interface and must not be renumbered.
typedef enum tagWMDM_STORAGE_ENUM_MODE {
    ENUM_MODE_RAW = 0,
    ENUM_MODE_USE_DEVICE_PREF = 1,
    ENUM_MODE_METADATA_VIEWS = 2,
} WMDM_STORAGE_ENUM_MODE;

// Tells how to read the untyped bytes of a metadata value: a WORD takes two, a DWORD four and a
// QWORD eight. Check the type and the length before casting.
typedef enum tagWMDM_TAG_DATATYPE {
    WMDM_TYPE_DWORD = 0,
    WMDM_TYPE_STRING = 1,
    WMDM_TYPE_BINARY = 2,
    WMDM_TYPE_BOOL = 3,
    WMDM_TYPE_QWORD = 4,
    WMDM_TYPE_WORD = 5,
    WMDM_TYPE_GUID = 6,
    WMDM_TYPE_DATE = 7,
} WMDM_TAG_DATATYPE;

// ---- interface definitions

struct IWMDMStorage;
struct IWMDMProgress;

// As in each interface here, the order of declaration is the order of the vtable. IUnknown has the
// first three slots, so AddItem is the fourth; inserting or moving a method would send later calls
// to the wrong function.
struct IWMDMMetaData : public IUnknown {
    STDMETHOD(AddItem)(WMDM_TAG_DATATYPE type, LPCWSTR tagName, BYTE* value, UINT length) PURE;
    // The value comes back as a pointer to memory that the callee allocated. By COM's rule for out
    // parameters the caller frees it with CoTaskMemFree.
    STDMETHOD(QueryByName)(LPCWSTR tagName, WMDM_TAG_DATATYPE* type, BYTE** value, UINT* length) PURE;
    STDMETHOD(QueryByIndex)(UINT index, WCHAR** name, WMDM_TAG_DATATYPE* type, BYTE** value, UINT* length) PURE;
    STDMETHOD(GetItemCount)(UINT* count) PURE;
};

// Storage and enumerator name each other, which works because each needs only a pointer to the
// other's declared type.
struct IWMDMEnumStorage : public IUnknown {
    // By the convention of COM enumerators, fewer items than asked for give S_FALSE, which
    // SUCCEEDED accepts; look at fetched or compare with S_OK to end a loop.
    STDMETHOD(Next)(ULONG count, IWMDMStorage** storages, ULONG* fetched) PURE;
    STDMETHOD(Skip)(ULONG count, ULONG* skipped) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IWMDMEnumStorage** copy) PURE;
};

struct IWMDMStorageGlobals : public IUnknown {
    STDMETHOD(GetCapabilities)(DWORD* capabilities) PURE;
    STDMETHOD(GetSerialNumber)(PWMDMID serialNumber, BYTE mac[WMDM_MAC_LENGTH]) PURE;
    // The size comes in two halves to be joined in 64 bits: high 1 and low 0 mean 4294967296
    // bytes. Widen high before shifting it.
    STDMETHOD(GetTotalSize)(DWORD* low, DWORD* high) PURE;
    STDMETHOD(GetTotalFree)(DWORD* low, DWORD* high) PURE;
    STDMETHOD(GetTotalBad)(DWORD* low, DWORD* high) PURE;
    STDMETHOD(GetStatus)(DWORD* status) PURE;
    STDMETHOD(Initialize)(UINT mode, IWMDMProgress* progress) PURE;
};

struct IWMDMStorage : public IUnknown {
    STDMETHOD(SetAttributes)(DWORD attributes, _WAVEFORMATEX* format) PURE;
    STDMETHOD(GetStorageGlobals)(IWMDMStorageGlobals** globals) PURE;
    STDMETHOD(GetAttributes)(DWORD* attributes, _WAVEFORMATEX* format) PURE;
    // maxChars counts characters, not bytes: a WCHAR array of 260 passes 260, not 520.
    STDMETHOD(GetName)(LPWSTR name, UINT maxChars) PURE;
    STDMETHOD(GetDate)(PWMDMDATETIME dateUTC) PURE;
    STDMETHOD(GetSize)(DWORD* low, DWORD* high) PURE;
    STDMETHOD(GetRights)(PWMDMRIGHTS* rights, UINT* count, BYTE mac[WMDM_MAC_LENGTH]) PURE;
    STDMETHOD(EnumStorage)(IWMDMEnumStorage** storages) PURE;
    STDMETHOD(SendOpaqueCommand)(OPAQUECOMMAND* command) PURE;
};

// The three slots of IUnknown and the nine of IWMDMStorage come first, so GetStorage is the
// thirteenth. An IWMDMStorage2 pointer can therefore serve wherever an IWMDMStorage is wanted.
struct IWMDMStorage2 : public IWMDMStorage {
    STDMETHOD(GetStorage)(LPCWSTR name, IWMDMStorage** storage) PURE;
    STDMETHOD(SetAttributes2)(DWORD attributes, DWORD attributesEx, _WAVEFORMATEX* format,
                              _VIDEOINFOHEADER* videoFormat) PURE;
    STDMETHOD(GetAttributes2)(DWORD* attributes, DWORD* attributesEx, _WAVEFORMATEX* audioFormat,
                              _VIDEOINFOHEADER* videoFormat) PURE;
};

struct IWMDMStorage3 : public IWMDMStorage2 {
    STDMETHOD(GetMetadata)(IWMDMMetaData** metadata) PURE;
    STDMETHOD(SetMetadata)(IWMDMMetaData* metadata) PURE;
    STDMETHOD(CreateEmptyMetadataObject)(IWMDMMetaData** metadata) PURE;
    // mode goes by pointer, so it needs a variable, which the callee is able to change.
    STDMETHOD(SetEnumPreference)(WMDM_STORAGE_ENUM_MODE* mode, DWORD viewCount, WMDMMetadataView* views) PURE;
};

// The library implements this one and the device manager calls it. The Get methods let the manager
// ask about the object, and the Set methods let it tell the library about one.
struct IWMDMOperation : public IUnknown {
    STDMETHOD(BeginRead)() PURE;
    STDMETHOD(BeginWrite)() PURE;
    STDMETHOD(GetObjectName)(LPWSTR name, UINT maxChars) PURE;
    STDMETHOD(SetObjectName)(LPWSTR name, UINT maxChars) PURE;
    STDMETHOD(GetObjectAttributes)(DWORD* attributes, _WAVEFORMATEX* format) PURE;
    STDMETHOD(SetObjectAttributes)(DWORD attributes, _WAVEFORMATEX* format) PURE;
    STDMETHOD(GetObjectTotalSize)(DWORD* low, DWORD* high) PURE;
    STDMETHOD(SetObjectTotalSize)(DWORD low, DWORD high) PURE;
    // size goes by pointer because the count of bytes travels both ways; a transfer may move fewer
    // than the buffer holds.
    STDMETHOD(TransferObjectData)(BYTE* data, DWORD* size, BYTE mac[WMDM_MAC_LENGTH]) PURE;
    // Carries the outcome of the transfer, so an implementation can tell a finished object from a
    // broken one.
    STDMETHOD(End)(HRESULT* completionCode, IUnknown* newObject) PURE;
};

struct IWMDMOperation2 : public IWMDMOperation {
    STDMETHOD(SetObjectAttributes2)(DWORD attributes, DWORD attributesEx, _WAVEFORMATEX* format,
                                    _VIDEOINFOHEADER* videoFormat) PURE;
    STDMETHOD(GetObjectAttributes2)(DWORD* attributes, DWORD* attributesEx, _WAVEFORMATEX* audioFormat,
                                    _VIDEOINFOHEADER* videoFormat) PURE;
};

// Derives from the first operation interface, not from the second.
struct IWMDMOperation3 : public IWMDMOperation {
    // The fourteenth slot, which in IWMDMOperation2 is SetObjectAttributes2. An object that offers
    // both needs two bases, and QueryInterface must return the matching one.
    STDMETHOD(TransferObjectDataOnClearChannel)(BYTE* data, DWORD* size) PURE;
};

// Ticks have no fixed unit and mean something only against the estimate: 25 after Begin(100) is a
// quarter.
struct IWMDMProgress : public IUnknown {
    STDMETHOD(Begin)(DWORD estimatedTicks) PURE;
    STDMETHOD(Progress)(DWORD transpiredTicks) PURE;
    STDMETHOD(End)() PURE;
};

// Adds an end call with a result, which End cannot report.
struct IWMDMProgress2 : public IWMDMProgress {
    STDMETHOD(End2)(HRESULT completionCode) PURE;
};

struct IWMDMProgress3 : public IWMDMProgress2 {
    // The GUID is passed by value, all 16 bytes of it. Declaring it as a reference would shift the
    // arguments after it.
    STDMETHOD(Begin3)(GUID eventId, DWORD estimatedTicks, OPAQUECOMMAND* context) PURE;
    STDMETHOD(Progress3)(GUID eventId, DWORD transpiredTicks, OPAQUECOMMAND* context) PURE;
    STDMETHOD(End3)(GUID eventId, HRESULT completionCode, OPAQUECOMMAND* context) PURE;
};

// mode is a combination of the WMDM_MODE_ and WMDM_CONTENT_ bits below and decides which of the
// other arguments matter.
struct IWMDMStorageControl : public IUnknown {
    STDMETHOD(Insert)(UINT mode, LPWSTR file, IWMDMOperation* operation, IWMDMProgress* progress,
                      IWMDMStorage** newObject) PURE;
    STDMETHOD(Delete)(UINT mode, IWMDMProgress* progress) PURE;
    STDMETHOD(Rename)(UINT mode, LPWSTR newName, IWMDMProgress* progress) PURE;
    // Progress comes before operation here, the reverse of Insert.
    STDMETHOD(Read)(UINT mode, LPWSTR file, IWMDMProgress* progress, IWMDMOperation* operation) PURE;
    STDMETHOD(Move)(UINT mode, IWMDMStorage* target, IWMDMProgress* progress) PURE;
};

// Unlike Insert, it takes a name for the new object apart from that of the source.
struct IWMDMStorageControl2 : public IWMDMStorageControl {
    STDMETHOD(Insert2)(UINT mode, LPWSTR sourceFile, LPWSTR destinationFile, IWMDMOperation* operation,
                       IWMDMProgress* progress, IUnknown* unknown, IWMDMStorage** newObject) PURE;
};

struct IWMDMStorageControl3 : public IWMDMStorageControl2 {
    STDMETHOD(Insert3)(UINT mode, UINT type, LPWSTR sourceFile, LPWSTR destinationFile, IWMDMOperation* operation,
                       IWMDMProgress* progress, IWMDMMetaData* metadata, IUnknown* unknown,
                       IWMDMStorage** newObject) PURE;
};

struct IWMDMDevice : public IUnknown {
    STDMETHOD(GetName)(LPWSTR name, UINT maxChars) PURE;
    STDMETHOD(GetManufacturer)(LPWSTR name, UINT maxChars) PURE;
    STDMETHOD(GetVersion)(DWORD* version) PURE;
    STDMETHOD(GetType)(DWORD* type) PURE;
    STDMETHOD(GetSerialNumber)(PWMDMID serialNumber, BYTE mac[WMDM_MAC_LENGTH]) PURE;
    STDMETHOD(GetPowerSource)(DWORD* powerSource, DWORD* percentRemaining) PURE;
    STDMETHOD(GetStatus)(DWORD* status) PURE;
    STDMETHOD(GetDeviceIcon)(ULONG* icon) PURE;
    STDMETHOD(EnumStorage)(IWMDMEnumStorage** storages) PURE;
    // Two separate arrays, each with its own count; one may be empty while the other is not.
    STDMETHOD(GetFormatSupport)(_WAVEFORMATEX** formats, UINT* formatCount, LPWSTR** mimeTypes,
                                UINT* mimeTypeCount) PURE;
    STDMETHOD(SendOpaqueCommand)(OPAQUECOMMAND* command) PURE;
};

struct IWMDMDevice2 : public IWMDMDevice {
    STDMETHOD(GetStorage)(LPCWSTR name, IWMDMStorage** storage) PURE;
    STDMETHOD(GetFormatSupport2)(DWORD flags, _WAVEFORMATEX** audioFormats, UINT* audioFormatCount,
                                 _VIDEOINFOHEADER** videoFormats, UINT* videoFormatCount,
                                 WMFILECAPABILITIES** fileTypes, UINT* fileTypeCount) PURE;
    // unknowns receives an array of interface pointers: release each element first, then free the
    // array.
    STDMETHOD(GetSpecifyPropertyPages)(ISpecifyPropertyPages** pages, IUnknown*** unknowns, ULONG* count) PURE;
    // This name identifies the device elsewhere too: IWMDeviceManager2 finds a device by it, and
    // notifications carry it.
    STDMETHOD(GetCanonicalName)(LPWSTR canonicalName, UINT maxChars) PURE;
};

struct IWMDMEnumDevice : public IUnknown {
    STDMETHOD(Next)(ULONG count, IWMDMDevice** devices, ULONG* fetched) PURE;
    STDMETHOD(Skip)(ULONG count, ULONG* skipped) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IWMDMEnumDevice** copy) PURE;
};

struct IWMDeviceManager : public IUnknown {
    STDMETHOD(GetRevision)(DWORD* revision) PURE;
    STDMETHOD(GetDeviceCount)(DWORD* count) PURE;
    STDMETHOD(EnumDevices)(IWMDMEnumDevice** devices) PURE;
};

struct IWMDeviceManager2 : public IWMDeviceManager {
    STDMETHOD(GetDeviceFromCanonicalName)(LPCWSTR canonicalName, IWMDMDevice** device) PURE;
    // Has the same signature as EnumDevices but a slot of its own, so the compiler will not notice
    // when the two are confused.
    STDMETHOD(EnumDevices2)(IWMDMEnumDevice** devices) PURE;
    STDMETHOD(Reinitialize)() PURE;
};

struct IWMDeviceManager3 : public IWMDeviceManager2 {
    STDMETHOD(SetDeviceEnumPreference)(DWORD preference) PURE;
};

// Implemented by the library and called by the device manager. canonicalName belongs to the
// caller, so copy it if it is needed after the return.
struct IWMDMNotification : public IUnknown {
    STDMETHOD(WMDMMessage)(DWORD messageType, LPCWSTR canonicalName) PURE;
};

// ---- constants

// Device status bits (IWMDMDevice::GetStatus).
#define WMDM_STATUS_READY 0x00000001
// Status values are bits, so test them with & and not with ==.
#define WMDM_STATUS_BUSY 0x00000002

// Mode bits of the storage-control calls.
#define WMDM_MODE_BLOCK 0x00000001
// The alternative to WMDM_MODE_BLOCK: the call may return before the work is done, so objects
// handed to it must hold their own references.
#define WMDM_MODE_THREAD 0x00000002
#define WMDM_CONTENT_FILE 0x00000004
#define WMDM_CONTENT_FOLDER 0x00000008
// Goes with a non-null operation argument. Inserting a file through one, blocking and with
// progress, is 0x1 | 0x4 | 0x10 | 0x40 | 0x800 = 0x855.
#define WMDM_CONTENT_OPERATIONINTERFACE 0x00000010
#define WMDM_MODE_PROGRESS 0x00000040
#define WMDM_STORAGECONTROL_INSERTINTO 0x00000800
#define WMDM_MODE_RECURSIVE 0x00001000
#define WMDM_FILE_CREATE_OVERWRITE 0x00100000

// Storage attribute bits.
#define WMDM_FILE_ATTR_FOLDER 0x00000008
// Several bits may be set together: a read-only file has 0x01000020, so comparing the whole value
// with this one would miss it.
#define WMDM_FILE_ATTR_FILE 0x00000020
#define WMDM_FILE_ATTR_HIDDEN 0x00400000
#define WMDM_FILE_ATTR_READONLY 0x01000000
#define WMDM_STORAGE_ATTR_HAS_FOLDERS 0x02000000
#define WMDM_STORAGE_ATTR_HAS_FILES 0x04000000

// IWMDeviceManager3::SetDeviceEnumPreference.
#define DO_NOT_VIRTUALIZE_STORAGES_AS_DEVICES 0x00000001

// IWMDMNotification::WMDMMessage types.
#define WMDM_MSG_DEVICE_ARRIVAL 0x00000000
// Message types are consecutive numbers, not bits. Arrival is 0 and media removal 3, which equals
// 1 | 2, so compare with ==.
#define WMDM_MSG_DEVICE_REMOVAL 0x00000001
#define WMDM_MSG_MEDIA_ARRIVAL 0x00000002
#define WMDM_MSG_MEDIA_REMOVAL 0x00000003

// The result of a transfer that the operation or progress object refused.
#define WMDM_E_USER_CANCELLED static_cast<HRESULT>(0x8004500BL)

// Metadata tag names.
static const WCHAR g_wszWMDMFormatCode[] = L"WMDM/FormatCode";
// Being static, each source file that includes this has its own copy; compare tag names by their
// text, never by address.
static const WCHAR g_wszWMDMFileCreationDate[] = L"WMDM/FileCreationDate";
static const WCHAR g_wszWMDMLastModifiedDate[] = L"WMDM/LastModifiedDate";
