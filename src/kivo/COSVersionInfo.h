// The version of the running operating system: its four-part number and a
// readable description of the system.
#pragma once

#include "kivo/CVersion.h"
#include "kivo/String.h"

namespace kivo {

class COSVersionInfo : public CVersion {
public:
    COSVersionInfo(String description, int32_t major, int32_t minor, int32_t build, int32_t revision);
    // Copies the parts and shares the description object.
    COSVersionInfo(const COSVersionInfo& other);

    String getDescription() const;

private:
    String m_description;
};

} // namespace kivo
