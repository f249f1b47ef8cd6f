#include "kivo/CWCharString.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF16CharEncoding.h"

namespace kivo {

CWCharString::CWCharString(const wchar_t* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getGlobalInstance<CUTF16CharEncoding>().get(), mode) {}

P<CWCharString> CWCharString::create(const wchar_t* data, int byteLength, int charCount, int mode) {
    return make<CWCharString>(data, byteLength, charCount, mode);
}

CWCharString::CWCharString(const IString& source)
    : CString(source, getGlobalInstance<CUTF16CharEncoding>().get()) {}

P<CWCharString> CWCharString::create(const IString& source) {
    return make<CWCharString>(source);
}

} // namespace kivo
