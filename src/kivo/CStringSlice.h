// A substring that reads its parent's buffer in place and keeps the parent
// alive; never terminated, even when it reaches the end of its parent.
#pragma once

#include "kivo/CString.h"

namespace kivo {

class CStringSlice : public CString {
public:
    CStringSlice(const unsigned char* data, int byteLength, int charCount,
                 ICharEncoding* encoding, const IBase* parent);

private:
    P<const IBase> m_parent;
};

} // namespace kivo
