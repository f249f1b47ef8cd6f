// What a disk volume tells beyond every volume; reached by cast from an
// IFileSystemVolume. The operations with a URI answer for that URI's drive.
#pragma once

#include "kivo/IFileSystemVolume.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class IWin32FileSystemVolume : public virtual IFileSystemVolume {
public:
    // The free bytes the calling user may use.
    virtual uint64_t getFreeSpaceAvailableToCaller() = 0;
    virtual bool isRemovable(const IURI* uri) = 0;
    virtual bool isRemote(const IURI* uri) = 0;
    virtual bool isCDROM(const IURI* uri) = 0;
    // The Windows drive type (DRIVE_FIXED ...).
    virtual uint32_t getDriveType(const IURI* uri) = 0;
};

} // namespace win32
} // namespace kivo
