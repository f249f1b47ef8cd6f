// A volume of a file system: a disk, a partition, a device's storage. Its id
// begins with a prefix that names the file system owning it ("osfs:").
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IConstEnum;
class IURI;

class IFileSystemVolume : public virtual IBase {
public:
    virtual String getId() = 0;
    virtual String getLabel() = 0;
    // The folders (IURI) where the volume is mounted.
    virtual P<IConstEnum> getMountURIEnum() = 0;
    // Free bytes in total, whoever may use them.
    virtual uint64_t getFreeSpace() = 0;
    virtual String getDeviceName() = 0;
    virtual String getPhysicalSerialNumber(const IURI* uri) = 0;
};

} // namespace kivo
