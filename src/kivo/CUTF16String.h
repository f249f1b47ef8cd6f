// UTF-16 bytes that come from elsewhere (files, streams); same encoding as CWCharString.
#pragma once

#include "kivo/CString.h"

namespace kivo {

class CUTF16String : public CString {
public:
    // byteLength -1 measures up to the encoded 0 and marks the string terminated.
    CUTF16String(const unsigned char* data, int byteLength, int charCount, int mode);
    static P<CUTF16String> create(const unsigned char* data, int byteLength, int charCount, int mode);
};

} // namespace kivo
