/*
 * Produces the texts that the string tests run on. A text starts as code points, becomes a UTF-32
 * string and is converted from there to the requested kind. Reading the result back with
 * codePoints lets holds tell whether the kind kept the text, and wide and latin1 prepare the raw
 * character forms handed to the operations.
 */
#include "StringKinds.h"

#include <vector>

using kivo::String;

namespace kivotest {

namespace {

String fromCodePoints(const std::u32string& text) {
    std::vector<unsigned int> units(text.begin(), text.end());
    // The terminator is not counted in the length passed below. It also keeps the buffer from
    // being empty for an empty text.
    units.push_back(0);
    return String::fromUTF32(units.data(), static_cast<int>(text.size()));
}

// Slices start behind a two-byte character so that their byte offsets are not 0.
const std::u32string kBefore = U"\u00E9<";
// Text behind the slice means that reading past its end meets > and not a terminator.
const std::u32string kAfter = U">\u00E9";

} // namespace

// The names also become parts of test names through kindParamName, so they must stay unique and
// use only letters, digits and underscores.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Latin1: return "Latin1";
    case Kind::UTF8: return "UTF8";
    case Kind::UTF16: return "UTF16";
    case Kind::UTF32: return "UTF32";
    case Kind::CodePage: return "CodePage";
    case Kind::UTF8Slice: return "UTF8Slice";
    case Kind::UTF16Slice: return "UTF16Slice";
    }
    return "?";
}

String make(Kind kind, const std::u32string& text) {
    switch (kind) {
    case Kind::Latin1: return String::toLatin1(fromCodePoints(text));
    case Kind::UTF8: return String::toUTF8(fromCodePoints(text));
    case Kind::UTF16: return String::toWChar(fromCodePoints(text));
    case Kind::UTF32: return fromCodePoints(text);
    case Kind::CodePage: return String::toCodePage(fromCodePoints(text));
    case Kind::UTF8Slice:
    case Kind::UTF16Slice: {
        String padded = fromCodePoints(kBefore + text + kAfter);
        padded = kind == Kind::UTF8Slice ? String::toUTF8(padded) : String::toWChar(padded);
        // Slice bounds count characters, not bytes: "abc" runs from 2 to 5, which in UTF-8 begins
        // at byte 3 and in UTF-16 at byte 4.
        int begin = static_cast<int>(kBefore.size());
        return padded.subString(begin, begin + static_cast<int>(text.size()));
    }
    }
    return String();
}

std::u32string codePoints(const String& string) {
    std::u32string out;
    kivo::StringPosition position{0, 0};
    // The length ends the loop, not a 0 from nextChar, since a text may contain U+0000 itself.
    for (int i = 0; i < string->getLength(); ++i)
        out += static_cast<char32_t>(string->nextChar(position));
    return out;
}

bool holds(Kind kind, const std::u32string& text) {
    return codePoints(make(kind, text)) == text;
}

std::wstring wide(const std::u32string& text) {
    std::wstring out;
    for (char32_t c : text) {
        if (c >= 0x10000) {
            // U+10400 less 0x10000 is 0x400: its upper ten bits are 1 and give D801, its lower ten
            // are 0 and give DC00.
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

bool isLatin1(const std::u32string& text) {
    for (char32_t c : text) {
        // The Latin-1 form is passed as a terminated pointer, so a zero inside the text would cut
        // it short.
        if (c > 0xFF || c == 0)
            return false;
    }
    return true;
}

// Needs a text that isLatin1 accepts; the cast would drop the upper bits of larger characters.
std::string latin1(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        out += static_cast<char>(c);
    return out;
}

::testing::internal::ParamGenerator<Kind> allKinds() {
    return ::testing::Values(Kind::Latin1, Kind::UTF8, Kind::UTF16, Kind::UTF32, Kind::CodePage,
                             Kind::UTF8Slice, Kind::UTF16Slice);
}

} // namespace kivotest
