// Natural order: texts split into runs of ASCII digits and runs of other
// characters; digit runs compare by their value (file9 before file10, a007
// equal to a7), other runs as plain text, and a digit run orders before a
// text run. Texts whose runs all agree order by their number of runs.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IStringComparer.h"

#include <vector>

namespace kivo {

class CNumericBasedStringComparer : public CObject, public virtual IStringComparer {
public:
    explicit CNumericBasedStringComparer(bool ignoreCase) : m_ignoreCase(ignoreCase) {}

    int32_t compare(String a, String b) const override;

    // Two runs of ASCII digits by value, of any length: -1, 0 or 1.
    static int32_t compareDigitRuns(const String& a, const String& b);

private:
    struct Token {
        bool isNumber;
        String text;
    };

    int32_t compareText(const String& a, const String& b) const;
    static std::vector<Token> tokenize(const String& text);

    bool m_ignoreCase;
};

} // namespace kivo
