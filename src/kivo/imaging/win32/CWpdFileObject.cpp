/*
 * Presents one object of a portable device as a file object. The constructor asks the device for
 * eight properties in one request, readProperties turns the answer into folder flag, names, size
 * and dates, and both URIs are then built from the parent path, the object id and the device id.
 * After that the getters answer from the stored fields, so later changes on the device do not
 * show. Type name, icon and the choice between the two URIs are worked out at each call through
 * global instances.
 */
#include "kivo/imaging/win32/CWpdFileObject.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IFileType.h"
#include "kivo/IFileTypesManager.h"
#include "kivo/IIconFactory.h"
#include "kivo/StdWString.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdContentFormats.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/FileTimeConversions.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <objbase.h>
#include <oleauto.h>

#include <initializer_list>
#include <string>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

// Keeps a size the device did not report apart from a real size of 0, which is an empty file.
const uint64_t kUnknownSize = ~static_cast<uint64_t>(0);

// Null when the file-types manager has no type for the extension.
P<IFileType> fileTypeOf(const String& extension) {
    if (extension->isEmpty())
        return nullptr;
    // A CError from the lookup counts as no type, so callers need just a null check; other
    // exceptions pass through.
    try {
        return getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(extension);
    } catch (const CError&) {
        return nullptr;
    }
}

// Leaves *text as it was when the device has no such string, so the caller's earlier value
// survives. An empty string still counts as read. The caller of GetStringValue owns the buffer,
// hence the CoTaskMemFree on both paths; it accepts null.
bool readText(IPortableDeviceValues* values, REFPROPERTYKEY key, String* text) {
    LPWSTR value = nullptr;
    if (FAILED(values->GetStringValue(key, &value)) || !value) {
        CoTaskMemFree(value);
        return false;
    }
    *text = String::fromWChar(value);
    CoTaskMemFree(value);
    return true;
}

// The name before its last ".", or the whole name without one.
String withoutExtension(const String& name) {
    std::wstring text = wideOf(name);
    size_t dot = text.rfind(L'.');
    // Just the last dot counts: "trip.day1.jpg" gives "trip.day1", and ".jpg" gives an empty name.
    return dot == std::wstring::npos ? name : stringOf(text.substr(0, dot));
}

// An OLE automation date on the device's clock; false for a value that is
// no date (VT_ERROR says the device could not read it).
bool readDate(IPortableDeviceValues* values, REFPROPERTYKEY key, int64_t* micros) {
    PROPVARIANT value;
    // Must come before GetValue: PropVariantClear below runs even when the read failed and needs a
    // valid variant to clear. On false, *micros keeps its value.
    PropVariantInit(&value);
    bool read = false;
    if (SUCCEEDED(values->GetValue(key, &value)) && value.vt == VT_DATE) {
        SYSTEMTIME time;
        if (VariantTimeToSystemTime(value.date, &time) == TRUE) {
            *micros = kivo::win32::systemTimeToMicros(&time);
            read = true;
        }
    }
    PropVariantClear(&value);
    return read;
}

} // namespace

CWpdFileObject::CWpdFileObject(IPortableDeviceContent* content, const String& deviceId, const String& objectId,
                               const String& parentPath)
    : m_content(TComPointer<IPortableDeviceContent>::share(content)),
      m_objectId(String::fromWChar(wideOf(objectId).c_str())),
      m_isFolder(false),
      m_deviceId(String::fromWChar(wideOf(deviceId).c_str())),
      m_name(String::fromWChar(L"")),
      m_extension(String::fromWChar(L"")),
      m_displayName(String::fromWChar(L"")),
      m_size(kUnknownSize),
      m_authoredTime(0),
      m_createdTime(0),
      m_modifiedTime(0) {
    TComPointer<IPortableDeviceProperties> properties;
    KIVO_WPD_CHECK(m_content->Properties(properties.receive()), "could not get properties from device content");
    TComPointer<IPortableDeviceKeyCollection> keys;
    KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceKeyCollection,
                                                          IID_IPortableDeviceKeyCollection, keys.receiveVoid()),
                   "could not create key collection object");
    // Properties that readProperties looks at have to be listed here too, as the device is asked
    // for these keys and no others.
    for (REFPROPERTYKEY key : {WPD_OBJECT_NAME, WPD_OBJECT_ORIGINAL_FILE_NAME, WPD_OBJECT_SIZE,
                               WPD_OBJECT_CONTENT_TYPE, WPD_OBJECT_DATE_AUTHORED, WPD_OBJECT_DATE_CREATED,
                               WPD_OBJECT_DATE_MODIFIED, WPD_OBJECT_FORMAT})
        keys->Add(key);
    TComPointer<IPortableDeviceValues> values;
    // A partial answer (S_FALSE) holds what the object has; no answer at all
    // means the device does not know the object.
    properties->GetValues(wideOf(m_objectId).c_str(), keys.get(), values.receive());
    if (!values)
        throw CWpdImagingError(String("Could not get values of file object"), String("CWpdImagingError"), 0, 0,
                               String("unknown file"));
    // Has to run before the path is built, because m_isFolder decides whether the path ends with a
    // slash.
    readProperties(values.get());

    // With parent "/o1" and id "o2" a file gets "/o1/o2" and a folder "/o1/o2/"; an empty parent
    // gives "/o2". The path is made of object ids, not names, so it stays unique where two objects
    // share a name.
    std::wstring path = wideOf(parentPath);
    if (path.empty() || path.back() != L'/')
        path += L'/';
    path += wideOf(m_objectId);
    if (m_isFolder)
        path += L'/';
    m_systemURI = makeDeviceURI(stringOf(path), m_deviceId);
    m_humanReadableURI = getGlobalInstance<IImaging>()->convertToHumanReadableURI(m_systemURI, true);
}

// The order matters: the object's own name comes first, then the original file name, then the
// format, each later source being used where the earlier ones gave no usable extension. Values the
// device does not report keep what the constructor's initializers set.
void CWpdFileObject::readProperties(IPortableDeviceValues* values) {
    GUID guid;
    // Functional objects, such as a device's storages, hold children and so count as folders.
    // Without a content type the object stays a file.
    if (SUCCEEDED(values->GetGuidValue(WPD_OBJECT_CONTENT_TYPE, &guid)))
        m_isFolder = IsEqualGUID(guid, WPD_CONTENT_TYPE_FOLDER) || IsEqualGUID(guid, WPD_CONTENT_TYPE_FUNCTIONAL_OBJECT);

    if (readText(values, WPD_OBJECT_NAME, &m_name)) {
        m_displayName = m_name;
        m_extension = getExtension(m_name);
    }
    String fileName(nullptr);
    // getTypeName looks up m_extension, so that field must be set before this line. The lookup is
    // skipped when the name or the extension is already empty.
    bool needsExtension = m_name->isEmpty() || m_extension->isEmpty() || getTypeName()->isNull();
    if (needsExtension && readText(values, WPD_OBJECT_ORIGINAL_FILE_NAME, &fileName)) {
        if (m_name->isEmpty()) {
            m_name = fileName;
            m_displayName = fileName;
        }
        // This may also clear the extension: for the name "clip.xyz" of unknown type and the
        // original name "clip" it becomes empty, and the format below gets its chance.
        m_extension = getExtension(fileName);
        if (!m_extension->isEmpty()) {
            // The name is cut first so that no second extension piles up. "IMG_1" with the
            // original name "IMG_1.JPG" keeps "IMG_1" as m_name, and the display name is that plus
            // the extension exactly as getExtension returned it.
            m_name = withoutExtension(m_name);
            m_displayName = m_name + m_extension;
        }
    }
    if (m_extension->isEmpty() && SUCCEEDED(values->GetGuidValue(WPD_OBJECT_FORMAT, &guid))) {
        String formatExtension = getExtensionForFormat(guid);
        if (!formatExtension->isEmpty()) {
            m_extension = formatExtension;
            m_name = withoutExtension(m_name);
            m_displayName = m_name + formatExtension;
        }
    }

    ULONGLONG size = 0;
    if (SUCCEEDED(values->GetUnsignedLargeIntegerValue(WPD_OBJECT_SIZE, &size)))
        m_size = size;
    // A date that cannot be read stays 0, which the getters pass on as unknown.
    readDate(values, WPD_OBJECT_DATE_CREATED, &m_createdTime);
    readDate(values, WPD_OBJECT_DATE_MODIFIED, &m_modifiedTime);
    readDate(values, WPD_OBJECT_DATE_AUTHORED, &m_authoredTime);
}

int32_t CWpdFileObject::getType() {
    if (isFile())
        return kFile;
    return isFolder() ? kFolder : kFile;
}

bool CWpdFileObject::isFile() {
    return !m_isFolder;
}

bool CWpdFileObject::isFolder() {
    return m_isFolder;
}

bool CWpdFileObject::mightContainFolders() {
    return isFolder();
}

bool CWpdFileObject::mightContainNonVirtualItems() {
    return isFolder();
}

String CWpdFileObject::getName() {
    return m_displayName;
}

uint64_t CWpdFileObject::getSize() {
    return m_size;
}

int64_t CWpdFileObject::getAccessedTimeMicros() {
    return m_authoredTime;
}

int64_t CWpdFileObject::getModifiedTimeMicros() {
    return m_modifiedTime;
}

int64_t CWpdFileObject::getCreatedTimeMicros() {
    return m_createdTime;
}

void CWpdFileObject::setCreatedTimeMicros(int64_t) {
    throw CError(String("CWpdFileObject::setCreatedTimeMicros not available"));
}

uint32_t CWpdFileObject::getAttributes() {
    return 0;
}

void CWpdFileObject::setAttributes(uint32_t) {
    throw CError(String("CWpdFileObject::setAttributes not available"));
}

P<IURI> CWpdFileObject::getURI() {
    return getGlobalInstance<IImaging>()->getRegistrationFlag() ? m_humanReadableURI : m_systemURI;
}

// The open flag matters for folders alone. A file falls back to a stock icon both when its
// extension has no type and when the type has no icon.
P<IURI> CWpdFileObject::getIconURI(bool open) {
    IIconFactory* icons = getGlobalInstance<IIconFactory>().get();
    if (isFolder())
        return icons->getStockIconURI(open ? 4 : 3);
    P<IFileType> type = fileTypeOf(m_extension);
    P<IURI> icon = type ? type->getIconURI() : nullptr;
    return icon ? icon : icons->getStockIconURI(1);
}

String CWpdFileObject::getTypeName() {
    P<IFileType> type = fileTypeOf(m_extension);
    return type ? type->getDisplayName() : String(nullptr);
}

String CWpdFileObject::getObjectId() const {
    return m_objectId;
}

} // namespace win32
} // namespace imaging
} // namespace kivo
