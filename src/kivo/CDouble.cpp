/*
 * Converts between doubles and text. Parsing rewrites the point and signs into the symbols of the
 * current C locale, converts the text to the code page, and lets countNumber check that the number
 * spans the whole text before strtod computes the value. Formatting is a single "%g" print into a
 * local buffer.
 */
#include "kivo/CDouble.h"

#include "kivo/CParseError.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/RuntimePrint.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kivo {

namespace {

[[noreturn]] void throwParseError() {
    throw CParseError(localize(String("kivo.CDouble.parseError"),
                               String("Error parsing floating point value.")));
}

// The C locale reports an empty positive sign. Without the fallback an empty symbol would match at
// every position in startsWithAt and be counted as a character.
std::string symbolOr(const char* symbol, const char* fallback) {
    return symbol && *symbol ? std::string(symbol) : std::string(fallback);
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithAt(const char* text, size_t at, const std::string& symbol) {
    // The comparison stops at the terminator, so a symbol longer than the remaining text does not
    // read past its end.
    return std::strncmp(text + at, symbol.c_str(), symbol.size()) == 0;
}

// The characters that form a number at the start of text (each symbol counts
// as one character), or -1 when there is no number.
int countNumber(const char* text, const std::string& point, const std::string& plus,
                const std::string& minus) {
    size_t at = 0;
    int count = 0;
    if (startsWithAt(text, at, minus)) {
        at += minus.size();
        count = 1;
    } else if (startsWithAt(text, at, plus)) {
        at += plus.size();
        count = 1;
    }
    bool sawDigit = false;
    while (isAsciiDigit(text[at])) {
        ++at;
        ++count;
        sawDigit = true;
    }
    bool fractionDigits = false;
    if (startsWithAt(text, at, point)) {
        at += point.size();
        ++count;
        while (isAsciiDigit(text[at])) {
            ++at;
            ++count;
            fractionDigits = true;
        }
    }
    // A digit on either side of the point is enough: "5." and ".5" pass, "." alone does not.
    if (!fractionDigits && !sawDigit)
        return -1;
    char e = text[at];
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        ++at;
        ++count;
        if (startsWithAt(text, at, minus)) {
            at += minus.size();
            ++count;
        } else if (startsWithAt(text, at, plus)) {
            at += plus.size();
            ++count;
        }
        while (isAsciiDigit(text[at])) {
            ++at;
            ++count;
        }
    }
    return count;
}

} // namespace

double CDouble::parse(const String& text) {
    uint32_t first = text->charAtChecked(0);
    if (first == ' ' || first == '\t')
        throwParseError();

    const lconv* conventions = std::localeconv();
    std::string point = symbolOr(conventions->decimal_point, ".");
    std::string plus = symbolOr(conventions->positive_sign, "+");
    std::string minus = symbolOr(conventions->negative_sign, "-");

    String working = text;
    // strtod expects the locale's own point: where that is a comma, "1.5" becomes "1,5".
    if (point != ".")
        working = working.replace(String("."), String(point.c_str()));
    if (minus != "-")
        working = working.replace(String("-"), String(minus.c_str()));
    if (plus != "+")
        working = working.replace(String("+"), String(plus.c_str()));

    String codePage = String::toCodePage(working);
    // Points into codePage, which must stay alive until the bytes are copied into number.
    const char* bytes = static_cast<const char*>(codePage->getData());
    // Each symbol counts as one character, so the count is comparable with the original text even
    // if a replacement is longer. "-1.5e3" counts 6 of 6 and passes; "1.5x" counts 3 of 4 and
    // raises. The -1 for no number never equals a length.
    if (countNumber(bytes, point, plus, minus) != text->getLength())
        throwParseError();
    // The text is a number now. MinGW's strtod does not know the exponent
    // letters d and D of the Windows runtime: hand it an e instead.
    std::string number(bytes);
    for (char& c : number) {
        if (c == 'd' || c == 'D')
            c = 'e';
    }
    return std::strtod(number.c_str(), nullptr);
}

String CDouble::toString(double value) {
    // Six significant digits keep the text short: "-1.23457e-308" takes 13 characters and the
    // terminator.
    wchar_t buffer[32];
    runtimePrint(buffer, 32, L"%g", value);
    return String::fromWChar(buffer);
}

} // namespace kivo
