// The levels of one recorded buffer, each a fraction of full scale. A mono
// buffer repeats its one level in the second field.
#pragma once

#include "kivo/CObject.h"

#include <cstdint>

namespace kivo {
namespace media {

class CVolumeInfo : public CObject {
public:
    CVolumeInfo(double firstLevel, double secondLevel)
        : firstLevel(firstLevel), secondLevel(secondLevel), channels(2) {}

    double firstLevel;
    double secondLevel;
    // Always 2.
    int32_t channels;
};

} // namespace media
} // namespace kivo
