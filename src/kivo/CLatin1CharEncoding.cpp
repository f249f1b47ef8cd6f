/*
 * Specialises createGlobalInstance so that it makes a new Latin-1 encoding object.
 */
#include "kivo/CLatin1CharEncoding.h"

namespace kivo {

template <> P<CLatin1CharEncoding> createGlobalInstance<CLatin1CharEncoding>() {
    return make<CLatin1CharEncoding>();
}

} // namespace kivo
