// Text helpers for the URI tests: a String as a wide std::wstring, with the
// null string shown as "<null>" so that absent and empty components differ.
#pragma once

#include "kivo/String.h"
#include "kivo/TestText.h"

#include <string>

namespace kivotest {

using kivo::test::wideText;

inline std::wstring shown(const kivo::String& text) {
    return text->isNull() ? std::wstring(L"<null>") : wideText(text);
}

// The expected form of a component: null stands for absent.
inline std::wstring shown(const wchar_t* expected) {
    return expected ? std::wstring(expected) : std::wstring(L"<null>");
}

} // namespace kivotest
