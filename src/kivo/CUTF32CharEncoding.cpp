/*
 * Creates the UTF-32 encoding object; reading and writing units is inline in the class.
 */
#include "kivo/CUTF32CharEncoding.h"

namespace kivo {

template <> P<CUTF32CharEncoding> createGlobalInstance<CUTF32CharEncoding>() {
    return make<CUTF32CharEncoding>();
}

} // namespace kivo
