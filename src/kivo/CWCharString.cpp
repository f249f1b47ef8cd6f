/*
 * Builds wide strings in two layouts: one passes the caller's data and mode on to CString, the
 * compact one keeps its units in the object's own heap block, right behind the object.
 */
#include "kivo/CWCharString.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF16CharEncoding.h"

#include <cwchar>
#include <new>

namespace kivo {

CWCharString::CWCharString(const wchar_t* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getGlobalInstance<CUTF16CharEncoding>().get(), mode) {}

P<CWCharString> CWCharString::create(const wchar_t* data, int byteLength, int charCount, int mode) {
    return make<CWCharString>(data, byteLength, charCount, mode);
}

// Borrowing is enough because the units live exactly as long as the object's block. Each unit
// counts as two bytes, so 5 units give 10.
CWCharString::CWCharString(const wchar_t* units, int length, int charCount, ICharEncoding* utf16)
    : CString(units, 2 * length, charCount, true, utf16, kBorrow) {}

P<CWCharString> CWCharString::createCompact(const wchar_t* units, int length, int charCount, ICharEncoding* utf16) {
    // The extra unit is for the terminator: 3 units need room for 4.
    void* block = ::operator new(sizeof(CWCharString) + (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
    wchar_t* copy = reinterpret_cast<wchar_t*>(static_cast<char*>(block) + sizeof(CWCharString));
    std::wmemcpy(copy, units, static_cast<size_t>(length));
    copy[length] = L'\0';
    // Placement new does not free the block when the constructor throws, so that is done here.
    try {
        return P<CWCharString>::takeOver(::new (block) CWCharString(copy, length, charCount, utf16));
    } catch (...) {
        ::operator delete(block);
        throw;
    }
}

CWCharString::CWCharString(const IString& source)
    : CString(source, getGlobalInstance<CUTF16CharEncoding>().get()) {}

P<CWCharString> CWCharString::create(const IString& source) {
    return make<CWCharString>(source);
}

} // namespace kivo
