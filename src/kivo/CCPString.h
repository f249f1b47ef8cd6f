// Text in the system code page; the kind of every String built from a `const char*`.
#pragma once

#include "kivo/CString.h"

namespace kivo {

class CCPString : public CString {
public:
    // byteLength -1 measures up to the encoded 0 and marks the string terminated.
    CCPString(const unsigned char* data, int byteLength, int charCount, int mode);
    // source re-encoded; characters this encoding cannot hold are left out.
    explicit CCPString(const IString& source);
    static P<CCPString> create(const IString& source);
    static P<CCPString> create(const unsigned char* data, int byteLength, int charCount, int mode);
};

} // namespace kivo
