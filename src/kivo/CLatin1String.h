// Latin-1 text: one byte per character.
#pragma once

#include "kivo/CString.h"

namespace kivo {

class CLatin1String : public CString {
public:
    // length -1 measures up to the 0 byte and marks the string terminated.
    CLatin1String(const char* data, int length, int mode);
    // source re-encoded; characters this encoding cannot hold are left out.
    explicit CLatin1String(const IString& source);
    static P<CLatin1String> create(const IString& source);
    static P<CLatin1String> create(const char* data, int length, int mode);
};

} // namespace kivo
