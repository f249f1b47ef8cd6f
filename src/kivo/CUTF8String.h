// UTF-8 text; also the kind of the shared empty string.
#pragma once

#include "kivo/CString.h"

namespace kivo {

class CUTF8String : public CString {
public:
    // byteLength -1 measures up to the encoded 0 and marks the string terminated.
    CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode);
    // source re-encoded; characters this encoding cannot hold are left out.
    explicit CUTF8String(const IString& source);
    static P<CUTF8String> create(const IString& source);
    static P<CUTF8String> create(const unsigned char* data, int byteLength, int charCount, int mode);
};

} // namespace kivo
