// The library's random number generator; one registry entry keyed by the
// class itself, requested by the system hub.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"

namespace kivo {

class CMersenneTwisterRandomNumberGenerator : public CObject {
public:
    CMersenneTwisterRandomNumberGenerator();
};

template <class I> P<I> createGlobalInstance();
template <>
P<CMersenneTwisterRandomNumberGenerator> createGlobalInstance<CMersenneTwisterRandomNumberGenerator>();

} // namespace kivo
