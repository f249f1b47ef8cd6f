/*
 * Copies what a device storage tells about itself into fields, so that the getters need neither
 * the storage nor the player again. The constructor settles the path first, then name, size and
 * attributes, and finally the dates; a query that fails leaves a default and does not stop the
 * rest. URIs, icons and type names are worked out on request from the stored id, path and
 * extension. A change of attributes looks the device up by its id and addresses the item by its
 * path.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileObject.h"

#include "kivo/CDateTime.h"
#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IFileType.h"
#include "kivo/IFileTypesManager.h"
#include "kivo/IIconFactory.h"
#include "kivo/IString.h"
#include "kivo/StdWString.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DevicePaths.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"
#include "kivo/filesystem/wmd/win32/IWMDFileSystem.h"
#include "kivo/win32/TComPointer.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

const UINT kNameCharacters = 255;
const uint32_t kHiddenBit = 1;
const uint32_t kReadOnlyBit = 2;

// Microseconds of a date item, read as local time; 0 when the item is
// missing or too short to hold a date.
int64_t dateOf(IWMDMMetaData* metadata, const wchar_t* tag) {
    WMDM_TAG_DATATYPE type = WMDM_TYPE_DWORD;
    BYTE* value = nullptr;
    UINT length = 0;
    if (metadata->QueryByName(tag, &type, &value, &length) != S_OK)
        return 0;
    int64_t micros = 0;
    // The length is checked before the bytes are read as a date, so a shorter value is not read
    // past its end.
    if (value && length >= sizeof(WMDMDATETIME)) {
        const WMDMDATETIME* date = reinterpret_cast<const WMDMDATETIME*>(value);
        micros = CDateTime(date->wYear, date->wMonth, date->wDay, date->wHour, date->wMinute, date->wSecond,
                           CDateTime::kUnknownOffset)
                     .toMicros();
    }
    // QueryByName hands over memory the caller must free, also when the value was too short to
    // use; a null pointer is allowed.
    CoTaskMemFree(value);
    return micros;
}

} // namespace

CWMDFileObject::CWMDFileObject(const String& deviceId, const String& path, IWMDMStorage2* storage,
                               bool pathIsParent)
    : m_deviceId(deviceId),
      m_size(~static_cast<uint64_t>(0)),
      m_accessedTime(0),
      m_modifiedTime(0),
      m_createdTime(0),
      m_attributes(0),
      m_isFile(true) {
    TComPointer<IWMDMStorage2> held = TComPointer<IWMDMStorage2>::share(storage);
    // An id is required because the item's URI and any later attribute change find the device
    // through it.
    if (deviceId->isEmpty() || !storage)
        throw CWMDError(String("Missing or invalid parameter"), String("CWMDFileObject::InvalidParameter"), 0, 0,
                        String("unknown file"));
    std::wstring fullPath = wideOf(path);
    std::replace(fullPath.begin(), fullPath.end(), L'\\', L'/');
    if (fullPath.empty() || fullPath.front() != L'/')
        fullPath.insert(0, 1, L'/');
    // The separator goes in before the name is known: "\Music" as parent and the name "a.mp3" give
    // "/Music/a.mp3". Without pathIsParent the path is already the item's own and stays without
    // the name.
    if (pathIsParent && fullPath.back() != L'/')
        fullPath += L'/';

    // One zeroed character more than GetName is told of, so the text is terminated even when the
    // name fills the buffer.
    wchar_t name[kNameCharacters + 1] = {};
    if (storage->GetName(name, kNameCharacters) == S_OK) {
        m_name = String::fromWChar(name, static_cast<int>(wcsnlen(name, kNameCharacters)));
        if (pathIsParent)
            fullPath += wideOf(m_name);
    }
    DWORD low = 0;
    DWORD high = 0;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296.
    if (storage->GetSize(&low, &high) == S_OK)
        m_size = (static_cast<uint64_t>(high) << 32) | low;
    DWORD attributes = 0;
    // A storage that does not report its attributes counts as a file.
    if (storage->GetAttributes(&attributes, nullptr) == S_OK && (attributes & WMDM_FILE_ATTR_FOLDER)) {
        m_isFile = false;
        // Folder paths end in "/", which lets a child's name be appended directly; the test keeps
        // a path that has it already from getting a second one.
        if (fullPath.back() != L'/')
            fullPath += L'/';
    }
    m_attributes = attributes;
    m_path = stringOf(fullPath);

    TComPointer<IWMDMStorage3> withMetadata;
    TComPointer<IWMDMMetaData> metadata;
    // Metadata needs the newer IWMDMStorage3 interface. A storage without it is still usable, with
    // its dates left at 0.
    if (SUCCEEDED(storage->QueryInterface(IID_IWMDMStorage3, withMetadata.receiveVoid())) && withMetadata &&
        SUCCEEDED(withMetadata->GetMetadata(metadata.receive())) && metadata) {
        m_createdTime = dateOf(metadata.get(), g_wszWMDMFileCreationDate);
        m_modifiedTime = dateOf(metadata.get(), g_wszWMDMLastModifiedDate);
        m_accessedTime = std::max(m_modifiedTime, m_createdTime);
    }
    if (m_isFile) {
        m_extension = getExtensionOf(m_name);
        // A name that yields no piece, such as the empty one, gives an extension without a dot; it
        // becomes "." here, so a file's extension starts with a dot in any case.
        if (!m_extension->startsWith("."))
            m_extension = String(".") + m_extension;
    }
}

int32_t CWMDFileObject::getType() {
    return m_isFile ? 0 : 1;
}

bool CWMDFileObject::isFile() {
    return m_isFile;
}

bool CWMDFileObject::isFolder() {
    return !m_isFile;
}

bool CWMDFileObject::mightContainFolders() {
    return !m_isFile;
}

bool CWMDFileObject::mightContainNonVirtualItems() {
    return !m_isFile;
}

String CWMDFileObject::getName() {
    return m_name;
}

uint64_t CWMDFileObject::getSize() {
    return m_size;
}

int64_t CWMDFileObject::getAccessedTimeMicros() {
    return m_accessedTime;
}

int64_t CWMDFileObject::getModifiedTimeMicros() {
    return m_modifiedTime;
}

int64_t CWMDFileObject::getCreatedTimeMicros() {
    return m_createdTime;
}

void CWMDFileObject::setCreatedTimeMicros(int64_t) {
    throw CError(String("CWMDFileObject::setCreatedTimeMicros not available"));
}

uint32_t CWMDFileObject::getAttributes() {
    uint32_t flags = 0;
    if (m_attributes & WMDM_FILE_ATTR_HIDDEN)
        flags |= kHiddenBit;
    if (m_attributes & WMDM_FILE_ATTR_READONLY)
        flags |= kReadOnlyBit;
    return flags;
}

void CWMDFileObject::setAttributes(uint32_t flags) {
    P<IWMDevice> device = getGlobalInstance<IWMDFileSystem>()->getDeviceById(m_deviceId);
    if (!device)
        return;
    // Both bits are cleared first, so a flag left out is switched off: a read-only item given
    // flags 1 becomes hidden and writable, and its folder bit stays.
    uint32_t attributes = m_attributes & ~static_cast<uint32_t>(WMDM_FILE_ATTR_HIDDEN | WMDM_FILE_ATTR_READONLY);
    if (flags & kHiddenBit)
        attributes |= WMDM_FILE_ATTR_HIDDEN;
    if (flags & kReadOnlyBit)
        attributes |= WMDM_FILE_ATTR_READONLY;
    // The stored copy follows only when the device accepts, so getAttributes does not show a
    // change that was refused.
    if (device->setAttributes(m_path, attributes))
        m_attributes = attributes;
}

P<IURI> CWMDFileObject::getURI() {
    // The path is already complete, so it goes in as the root path with no child to resolve.
    return makeDeviceURI(m_deviceId, m_path, String(nullptr));
}

P<IURI> CWMDFileObject::getIconURI(bool open) {
    if (!m_isFile)
        return getGlobalInstance<IIconFactory>()->getStockIconURI(open ? 4 : 3);
    // A file whose extension has no file type falls through to a stock icon.
    if (P<IFileType> type = getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(m_extension))
        return type->getIconURI();
    return getGlobalInstance<IIconFactory>()->getStockIconURI(1);
}

String CWMDFileObject::getTypeName() {
    P<IFileType> type = getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(m_extension);
    return type ? type->getDisplayName() : String(nullptr);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
