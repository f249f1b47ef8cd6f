// The creation, last-access and last-modification times of one file, each in
// milliseconds since 1900-01-01 00:00 UTC; a time that could not be read is 0.
#pragma once

#include "kivo/IBase.h"

#include <cstdint>

namespace kivo {

class IFileTimes : public virtual IBase {
public:
    virtual int64_t getCreationTime() const = 0;
    virtual int64_t getLastAccessTime() const = 0;
    virtual int64_t getModifiedTime() const = 0;
};

} // namespace kivo
