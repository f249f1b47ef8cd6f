/*
 * Takes a snapshot of a media player as a root folder: the constructor reads URI, icon, name and
 * free space from the device, and the getters return those stored values or constants. The device
 * pointer is not kept, so later changes on the device do not show until a new object is made. The
 * two setters raise.
 */
#include "kivo/filesystem/wmd/win32/CWMDRootFileObject.h"

#include "kivo/CError.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

// The size starts with all 64 bits set and is replaced by the device's figure at the end of the
// body. The pointer is used only during construction.
CWMDRootFileObject::CWMDRootFileObject(IWMDevice* device) : m_size(~static_cast<uint64_t>(0)) {
    if (!device)
        throw CWMDError(String("Missing or invalid parameter"), String("CWMDRootFileObject::InvalidParameter"), 0, 0,
                        String("unknown file"));
    m_uri = device->createURI(String(nullptr));
    m_iconURI = device->getIconURI();
    m_name = device->getName();
    // Needs m_uri already set, because the path asked about is taken from it. What getSize reports
    // is therefore the free space at that path, as it was at construction.
    m_size = device->getFreeSpace(getDevicePath(m_uri.get()));
}

int32_t CWMDRootFileObject::getType() {
    return 1;
}

bool CWMDRootFileObject::isFile() {
    return false;
}

bool CWMDRootFileObject::isFolder() {
    return true;
}

bool CWMDRootFileObject::mightContainFolders() {
    return true;
}

bool CWMDRootFileObject::mightContainNonVirtualItems() {
    return true;
}

String CWMDRootFileObject::getName() {
    return m_name;
}

uint64_t CWMDRootFileObject::getSize() {
    return m_size;
}

int64_t CWMDRootFileObject::getAccessedTimeMicros() {
    return -1;
}

int64_t CWMDRootFileObject::getModifiedTimeMicros() {
    return -1;
}

int64_t CWMDRootFileObject::getCreatedTimeMicros() {
    return -1;
}

void CWMDRootFileObject::setCreatedTimeMicros(int64_t) {
    throw CError(String("CWMDFileObject::setCreatedTimeMicros not available"));
}

uint32_t CWMDRootFileObject::getAttributes() {
    return 0;
}

void CWMDRootFileObject::setAttributes(uint32_t) {
    throw CError(String("CWMDFileObject::setAttributes not available"));
}

P<IURI> CWMDRootFileObject::getURI() {
    return m_uri;
}

P<IURI> CWMDRootFileObject::getIconURI(bool) {
    return m_iconURI;
}

String CWMDRootFileObject::getTypeName() {
    return String(nullptr);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
