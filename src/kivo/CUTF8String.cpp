/*
 * Ties CString to the shared UTF-8 encoding object, either over given bytes or by re-encoding
 * another string. A byteLength of -1 is passed on and also marks the text as terminated.
 */
#include "kivo/CUTF8String.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF8CharEncoding.h"

namespace kivo {

CUTF8String::CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getGlobalInstance<CUTF8CharEncoding>().get(), mode) {}

P<CUTF8String> CUTF8String::create(const unsigned char* data, int byteLength, int charCount, int mode) {
    return make<CUTF8String>(data, byteLength, charCount, mode);
}

// Passing the target encoding along with the source makes the base convert.
CUTF8String::CUTF8String(const IString& source)
    : CString(source, getGlobalInstance<CUTF8CharEncoding>().get()) {}

P<CUTF8String> CUTF8String::create(const IString& source) {
    return make<CUTF8String>(source);
}

} // namespace kivo
