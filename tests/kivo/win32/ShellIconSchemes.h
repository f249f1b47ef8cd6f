// The icon URIs a shell icon may come back as; which one, and which index,
// is the shell's own business.
#pragma once

#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {
namespace test {

inline bool isShellIconURI(const P<IURI>& icon) {
    return icon && (icon->hasScheme(String(L"winsysicon")) || icon->hasScheme(String(L"winHandle")) ||
                    icon->hasScheme(String(L"iconfile")));
}

} // namespace test
} // namespace kivo
