// The characters of a library string as a std::wstring, for comparisons and
// readable failure messages in tests.
#pragma once

#include "kivo/String.h"

#include <string>

namespace kivo {
namespace test {

inline std::wstring wideText(const String& s) {
    String wide = String::toWChar(s);
    return std::wstring(static_cast<const wchar_t*>(wide->getData()), wide->getByteLength() / 2);
}

} // namespace test
} // namespace kivo
