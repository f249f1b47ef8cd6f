// UTF-16 held as wchar_t units: the kind handed to Windows and made by every conversion to wide text.
#pragma once

#include "kivo/CString.h"

namespace kivo {

class CWCharString : public CString {
public:
    // byteLength -1 measures up to the encoded 0 and marks the string terminated.
    CWCharString(const wchar_t* data, int byteLength, int charCount, int mode);
    // source re-encoded; characters this encoding cannot hold are left out.
    explicit CWCharString(const IString& source);
    static P<CWCharString> create(const IString& source);
    static P<CWCharString> create(const wchar_t* data, int byteLength, int charCount, int mode);
    // A terminated copy of length units (charCount characters) held in the
    // same allocation as the string object, which halves the heap calls of
    // the many short strings a reader makes; utf16 is the UTF-16 encoding,
    // looked up once by the caller. Answers every operation as the copy of
    // create(data, 2 * length, charCount, kCopy) does.
    static P<CWCharString> createCompact(const wchar_t* units, int length, int charCount, ICharEncoding* utf16);

    // The one deallocation for both kinds: a compact string's storage came
    // from the global operator new as one block, larger than the object.
    static void operator delete(void* p) { ::operator delete(p); }

private:
    // Borrows terminated units that lie behind the object itself.
    CWCharString(const wchar_t* units, int length, int charCount, ICharEncoding* utf16);
};

} // namespace kivo
