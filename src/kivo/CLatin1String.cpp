/*
 * Builds CString objects bound to the global Latin-1 encoding, from raw bytes or by re-encoding
 * another string.
 */
#include "kivo/CLatin1String.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1CharEncoding.h"

namespace kivo {

// One byte holds one character, so length serves as both byte and character count.
CLatin1String::CLatin1String(const char* data, int length, int mode)
    : CString(data, length, length, length == -1, getGlobalInstance<CLatin1CharEncoding>().get(), mode) {}

P<CLatin1String> CLatin1String::create(const char* data, int length, int mode) {
    return make<CLatin1String>(data, length, mode);
}

CLatin1String::CLatin1String(const IString& source)
    : CString(source, getGlobalInstance<CLatin1CharEncoding>().get()) {}

P<CLatin1String> CLatin1String::create(const IString& source) {
    return make<CLatin1String>(source);
}

} // namespace kivo
