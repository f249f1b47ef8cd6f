/*
 * Presents one media player as a volume by passing the questions on to the device object it holds,
 * so label and free space are asked anew on each call and nothing is cached here. Only the serial
 * number takes a URI, which is checked against the held device before the device is asked.
 */
#include "kivo/filesystem/wmd/win32/CWMDFileSystemVolume.h"

#include "kivo/CConstArray.h"
#include "kivo/IConstArray.h"
#include "kivo/IString.h"
#include "kivo/IURI.h"
#include "kivo/filesystem/wmd/CWMDError.h"
#include "kivo/filesystem/wmd/DeviceURIs.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

[[noreturn]] void refuse(const char* message) {
    throw CWMDError(String(message), String("CWMDFileSystemVolume::getPhysicalSerialNumber"), 0, 0,
                    String("unknown file"));
}

} // namespace

CWMDFileSystemVolume::CWMDFileSystemVolume(const P<IWMDevice>& device) : m_device(device) {}

String CWMDFileSystemVolume::getId() {
    return String("wmdfs:") + m_device->getId();
}

String CWMDFileSystemVolume::getLabel() {
    return m_device->getName();
}

P<IConstEnum> CWMDFileSystemVolume::getMountURIEnum() {
    P<IConstArray> mounts = createConstArray();
    // The null string stands in the last argument, since the mount point is the root "/" alone.
    // With one entry added, the enumeration yields exactly one URI.
    mounts->add(makeDeviceURI(m_device->getId(), String("/"), String(nullptr)).get());
    return enumerateArray(mounts);
}

uint64_t CWMDFileSystemVolume::getFreeSpace() {
    return m_device->getFreeSpace(String("/"));
}

String CWMDFileSystemVolume::getDeviceName() {
    return getLabel();
}

String CWMDFileSystemVolume::getPhysicalSerialNumber(const IURI* uri) {
    // The null test must stay first, as the later checks call through the pointer.
    if (!uri || !uri->hasScheme(String("wmd")))
        refuse("Invalid URI scheme.");
    if (uri->isRelative())
        refuse("Invalid URI.");
    String deviceId = getFragmentOf(uri);
    // An empty fragment is caught before the comparison, so that a URI naming no device gets its
    // own message and not "Wrong WMDM device."
    if (deviceId->isEmpty())
        refuse("Unknown WMDM device.");
    if (!deviceId->equalsIgnoreCase(*m_device->getId()))
        refuse("Wrong WMDM device.");
    return m_device->getSerialNumber();
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
