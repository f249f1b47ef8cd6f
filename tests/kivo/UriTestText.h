// Text helpers for the URI tests: a String as a wide std::wstring, with the
// null string shown as "<null>" so that absent and empty components differ.
#pragma once

#include "kivo/String.h"

#include <string>

namespace kivotest {

inline std::wstring wideText(const kivo::String& text) {
    kivo::String units = kivo::String::toWChar(text);
    return std::wstring(static_cast<const wchar_t*>(units->getData()),
                        static_cast<size_t>(units->getByteLength()) / sizeof(wchar_t));
}

inline std::wstring shown(const kivo::String& text) {
    return text->isNull() ? std::wstring(L"<null>") : wideText(text);
}

// The expected form of a component: null stands for absent.
inline std::wstring shown(const wchar_t* expected) {
    return expected ? std::wstring(expected) : std::wstring(L"<null>");
}

} // namespace kivotest
