// Raised when a volume id names no volume a file system knows.
#pragma once

#include "kivo/CError.h"

namespace kivo {

class CInvalidVolumeIDError : public CError {
public:
    explicit CInvalidVolumeIDError(const String& volumeID);
};

} // namespace kivo
