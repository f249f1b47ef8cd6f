/*
 * Ties CString to the shared UTF-32 encoding object, turning the caller's count of units into the
 * byte length the base expects.
 */
#include "kivo/CUTF32String.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF32CharEncoding.h"

namespace kivo {

// The marker -1 must bypass the multiplication, which would turn it into -4; a count of 3 becomes
// 12 bytes.
CUTF32String::CUTF32String(const unsigned int* data, int count, int mode)
    : CString(data, count == -1 ? -1 : 4 * count, count, count == -1,
              getGlobalInstance<CUTF32CharEncoding>().get(), mode) {}

P<CUTF32String> CUTF32String::create(const unsigned int* data, int count, int mode) {
    return make<CUTF32String>(data, count, mode);
}

} // namespace kivo
