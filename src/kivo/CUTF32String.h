// UTF-32 text: one 4-byte unit per character.
#pragma once

#include "kivo/CString.h"

namespace kivo {

class CUTF32String : public CString {
public:
    // count in units; -1 measures up to the 0 unit and marks the string terminated.
    CUTF32String(const unsigned int* data, int count, int mode);
    static P<CUTF32String> create(const unsigned int* data, int count, int mode);
};

} // namespace kivo
