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
};

} // namespace kivo
