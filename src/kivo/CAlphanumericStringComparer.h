// Plain order: code point by code point, a text that is a prefix of another
// first; with ignore case both sides are compared lower-case mapped.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IStringComparer.h"

namespace kivo {

class CAlphanumericStringComparer : public CObject, public virtual IStringComparer {
public:
    explicit CAlphanumericStringComparer(bool ignoreCase) : m_ignoreCase(ignoreCase) {}

    // -1, 0 or 1.
    int32_t compare(String a, String b) const override;

private:
    bool m_ignoreCase;
};

} // namespace kivo
