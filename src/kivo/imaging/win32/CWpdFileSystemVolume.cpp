/*
 * Presents one WPD device as a file system volume, answering from the device object it shares. Id,
 * label and mount point are asked of the device on each call, while the serial number goes through
 * a chain of URI checks first. Nothing about the volume itself is cached here.
 */
#include "kivo/imaging/win32/CWpdFileSystemVolume.h"

#include "kivo/CConstArray.h"
#include "kivo/IConstArray.h"
#include "kivo/IString.h"
#include "kivo/IURI.h"
#include "kivo/imaging/CWpdImagingError.h"

namespace kivo {
namespace imaging {
namespace win32 {

namespace {

// The origin text is fixed to getPhysicalSerialNumber, so use this only for refusals raised from
// that method.
[[noreturn]] void refuse(const char* message) {
    throw CWpdImagingError(String(message), String("CWpdFileSystemVolume::getPhysicalSerialNumber"), 0, 0,
                           String("unknown file"));
}

} // namespace

CWpdFileSystemVolume::CWpdFileSystemVolume(IPortableDeviceManager* deviceManager, const P<IImagingDevice>& device)
    : m_deviceManager(kivo::win32::TComPointer<IPortableDeviceManager>::share(deviceManager)), m_device(device) {}

String CWpdFileSystemVolume::getId() {
    return m_device->getId();
}

String CWpdFileSystemVolume::getLabel() {
    return m_device->getName();
}

P<IConstEnum> CWpdFileSystemVolume::getMountURIEnum() {
    P<IConstArray> mounts = createConstArray();
    // The list gets a clone, so its entry is separate from the URI object the device returned.
    mounts->add(m_device->getURI()->clone().get());
    return enumerateArray(mounts);
}

uint64_t CWpdFileSystemVolume::getFreeSpace() {
    // Read as a plain number this is 18446744073709551615, so a check for enough room passes for
    // any size.
    return ~static_cast<uint64_t>(0);
}

String CWpdFileSystemVolume::getDeviceName() {
    return getLabel();
}

String CWpdFileSystemVolume::getPhysicalSerialNumber(const IURI* uri) {
    // A null URI is refused with the same message as a wrong scheme. The checks run before the
    // device is asked for its serial number.
    if (!uri || !uri->hasScheme(String("wpd")))
        refuse("Not supported URI scheme.");
    if (uri->isRelative())
        refuse("Invalid URI.");
    String deviceId = uri->getFragment();
    if (deviceId->isEmpty())
        refuse("Unknown WPD device.");
    // Device ids are compared without case, so a fragment that differs from the id only in case
    // still names this device.
    if (!deviceId->equalsIgnoreCase(*m_device->getId()))
        refuse("Wrong WPD device.");
    return m_device->getSerialNumber();
}

} // namespace win32
} // namespace imaging
} // namespace kivo
