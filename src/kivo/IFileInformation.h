// The version resource, size and times of a file. The texts are the
// resource's strings of its first translation, empty without a resource.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class CVersion;
class IFileTimes;

class IFileInformation : public virtual IBase {
public:
    virtual String getCompanyName() = 0;
    virtual String getLegalCopyright() = 0;
    virtual String getLegalTrademarks() = 0;
    virtual String getOriginalFilename() = 0;
    virtual String getProductName() = 0;
    virtual String getProductVersion() = 0;
    virtual String getFileDescription() = 0;
    virtual String getInternalName() = 0;
    // The resource has a fixed version block.
    virtual bool hasFileVersion() = 0;
    // The fixed file version, null without one.
    virtual P<CVersion> getFileVersion() = 0;
    virtual uint64_t getFileSize() = 0;
    virtual P<IFileTimes> getFileTimes() = 0;
};

} // namespace kivo
