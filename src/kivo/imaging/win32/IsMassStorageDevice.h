// Whether a WPD device is a plain drive (a USB stick, a card reader) that
// Windows lists as a portable device too, and so kept apart by the imaging
// file system.
#pragma once

namespace kivo {
namespace imaging {

class IImagingDevice;

namespace win32 {

// By its id (a storage volume), its name (a drive root such as E:\) or,
// failing both, a device root whose one child is a drive root. A device that
// cannot be opened is not a plain drive.
bool isMassStorageDevice(IImagingDevice* device);

} // namespace win32
} // namespace imaging
} // namespace kivo
