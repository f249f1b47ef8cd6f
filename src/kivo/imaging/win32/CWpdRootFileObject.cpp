/*
 * Stands in for the top of a WPD device in code that works with file objects. Name, icon and URI
 * come from the shared device object at each call, while everything else is a constant. Setters
 * accept their values and drop them, so a caller gets no error and sees no change.
 */
#include "kivo/imaging/win32/CWpdRootFileObject.h"

#include "kivo/imaging/win32/WpdDeviceAccess.h"

namespace kivo {
namespace imaging {
namespace win32 {

CWpdRootFileObject::CWpdRootFileObject(const P<IImagingDevice>& device) : m_device(device) {}

int32_t CWpdRootFileObject::getType() {
    return kFolder;
}

bool CWpdRootFileObject::isFile() {
    return false;
}

bool CWpdRootFileObject::isFolder() {
    return true;
}

bool CWpdRootFileObject::mightContainFolders() {
    return true;
}

bool CWpdRootFileObject::mightContainNonVirtualItems() {
    return true;
}

String CWpdRootFileObject::getName() {
    return m_device->getName();
}

uint64_t CWpdRootFileObject::getSize() {
    return ~static_cast<uint64_t>(0);
}

int64_t CWpdRootFileObject::getAccessedTimeMicros() {
    // The signed -1 has all bits set, so it is the same "none" mark as the unsigned size above.
    return -1;
}

int64_t CWpdRootFileObject::getModifiedTimeMicros() {
    return -1;
}

int64_t CWpdRootFileObject::getCreatedTimeMicros() {
    return -1;
}

void CWpdRootFileObject::setCreatedTimeMicros(int64_t) {}

uint32_t CWpdRootFileObject::getAttributes() {
    return kReadOnly;
}

void CWpdRootFileObject::setAttributes(uint32_t) {}

P<IURI> CWpdRootFileObject::getURI() {
    return makeDeviceURI(String::fromWChar(L""), m_device->getId());
}

// The open flag is not looked at: an open and a closed root show the same icon.
P<IURI> CWpdRootFileObject::getIconURI(bool) {
    return m_device->getIconURI();
}

String CWpdRootFileObject::getTypeName() {
    return String(nullptr);
}

} // namespace win32
} // namespace imaging
} // namespace kivo
