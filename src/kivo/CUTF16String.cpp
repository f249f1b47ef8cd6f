/*
 * Ties CString to the shared UTF-16 encoding object. A byteLength of -1 is passed on unchanged and
 * also sets the flag that marks the text as terminated.
 */
#include "kivo/CUTF16String.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF16CharEncoding.h"

namespace kivo {

CUTF16String::CUTF16String(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getGlobalInstance<CUTF16CharEncoding>().get(), mode) {}

P<CUTF16String> CUTF16String::create(const unsigned char* data, int byteLength, int charCount, int mode) {
    return make<CUTF16String>(data, byteLength, charCount, mode);
}

} // namespace kivo
