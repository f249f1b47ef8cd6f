// The strings an enumeration hands out, in order, for comparing lists of
// names in tests.
#pragma once

#include "kivo/Cast.h"
#include "kivo/IConstEnum.h"
#include "kivo/IString.h"
#include "kivo/TestText.h"

#include <string>
#include <vector>

namespace kivo {
namespace test {

// An element that is no string reads "(no string)".
inline std::vector<std::wstring> enumeratedTexts(const P<IConstEnum>& names) {
    std::vector<std::wstring> result;
    while (names->hasMore()) {
        PC<IBase> name = names->next();
        IString* text = const_cast<IString*>(cast<IString>(name.get()));
        result.push_back(text ? wideText(String(text)) : std::wstring(L"(no string)"));
    }
    return result;
}

} // namespace test
} // namespace kivo
