/*
 * Ties CString to the global CCPCharEncoding: both constructors hand that encoding to the base
 * class, which does the rest, and the create functions return the new string in a counted pointer.
 */
#include "kivo/CCPString.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CCPCharEncoding.h"

namespace kivo {

CCPString::CCPString(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getGlobalInstance<CCPCharEncoding>().get(), mode) {}

P<CCPString> CCPString::create(const unsigned char* data, int byteLength, int charCount, int mode) {
    return make<CCPString>(data, byteLength, charCount, mode);
}

CCPString::CCPString(const IString& source)
    : CString(source, getGlobalInstance<CCPCharEncoding>().get()) {}

P<CCPString> CCPString::create(const IString& source) {
    return make<CCPString>(source);
}

} // namespace kivo
