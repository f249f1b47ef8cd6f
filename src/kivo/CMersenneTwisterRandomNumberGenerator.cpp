#include "kivo/CMersenneTwisterRandomNumberGenerator.h"

namespace kivo {

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator() {}

} // namespace kivo
