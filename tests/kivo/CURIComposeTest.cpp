/*
 * Checks how CURI composes a URI from unescaped parts, and how its static functions escape and
 * decode text. Tables hold the inputs with their expected results, and each parameterised test
 * runs once per row. The separate tests cover what does not fit a row, such as rejected ports,
 * strings handed back unchanged, decoding at a position and replacing the query.
 */
#include "kivo/CParseError.h"
#include "kivo/CURI.h"
#include "kivo/ICharEncoding.h"
#include "kivo/String.h"

#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

#include <string>

using kivo::CURI;
using kivo::P;
using kivo::String;
using kivotest::shown;

namespace {

const wchar_t* const none = nullptr;

// Turns a null pointer into the null String, so that an absent part does not reach
// createFromParts() as an empty one.
String part(const wchar_t* text) {
    return text ? String::fromWChar(text) : String(nullptr);
}

// The tables fill this by position, in the order in which createFromParts() takes its arguments.
struct Parts {
    const wchar_t* scheme;
    const wchar_t* path;
    const wchar_t* host;
    const wchar_t* port;
    const wchar_t* userInfo;
    const wchar_t* query;
    const wchar_t* fragment;
};

P<CURI> compose(const Parts& p) {
    return CURI::createFromParts(part(p.scheme), part(p.path), part(p.host), part(p.port),
                                 part(p.userInfo), part(p.query), part(p.fragment));
}

// One table row: the unescaped parts, the whole text they must give, and what single accessors
// must answer. In the expected columns none stands for a null string.
struct Composed {
    Parts parts;
    const wchar_t* text;
    const wchar_t* escapedAuthority;
    const wchar_t* escapedPath;
    const wchar_t* path;
    const wchar_t* filename;
    const wchar_t* extension;
    const wchar_t* parentFolder;
    const wchar_t* escapedQuery;
    bool relative;
};

// GoogleTest finds this overload through the argument's type and uses it to describe a row by its
// text, in UTF-8, instead of dumping its bytes.
void PrintTo(const Composed& c, std::ostream* os) {
    *os << static_cast<const char*>(String::toUTF8(String(c.text))->getData());
}

class CURIComposes : public testing::TestWithParam<Composed> {};

TEST_P(CURIComposes, FromEscapedParts) {
    const Composed& c = GetParam();
    P<CURI> uri = compose(c.parts);
    EXPECT_EQ(shown(uri->toString()), shown(c.text));
    EXPECT_EQ(shown(uri->getEscapedAuthority()), shown(c.escapedAuthority));
    EXPECT_EQ(shown(uri->getEscapedPath()), shown(c.escapedPath));
    EXPECT_EQ(shown(uri->getPath()), shown(c.path));
    EXPECT_EQ(shown(uri->getFilename()), shown(c.filename));
    EXPECT_EQ(shown(uri->getFileExtension()), shown(c.extension));
    EXPECT_EQ(shown(uri->getParentFolder()), shown(c.parentFolder));
    EXPECT_EQ(shown(uri->getEscapedQuery()), shown(c.escapedQuery));
    EXPECT_EQ(uri->isRelative(), c.relative);
    // Holds for every row, even for x:a/b, whose text would parse as opaque.
    EXPECT_TRUE(uri->isHierarchical());
}

TEST_P(CURIComposes, TheSchemeSpecificPartOfItsComponents) {
    const Composed& c = GetParam();
    P<CURI> uri = compose(c.parts);
    std::wstring text = shown(uri->toString());
    // Drops the scheme and its colon: x:a/b loses 1 + 1 characters and leaves a/b. An empty scheme
    // still writes a colon, so only a null one leaves the text whole.
    std::wstring ssp = c.parts.scheme ? text.substr(std::wcslen(c.parts.scheme) + 1) : text;
    // The scheme-specific part runs to the end of the text, so a fragment is included.
    EXPECT_EQ(shown(uri->getEscapedSchemeSpecificPart()), ssp);
    EXPECT_EQ(shown(uri->getSchemeSpecificPart()), shown(CURI::unescape(String(ssp.c_str()))));
}

// The first two rows differ only in the host: an empty one brings // and a slash before C:, a null
// one leaves the path as given. In the third, %, # and ? become %25, %23 and %3F in the path,
// while ? stays plain in the query and the fragment. Dot segments are resolved, so /a/./b/../c
// becomes /a/c. The last row escapes brackets in the path but keeps those of the host [::1].
INSTANTIATE_TEST_SUITE_P(
    Parts, CURIComposes,
    testing::Values(
        Composed{{L"file", L"C:/a b/\u00E9.txt", L"", none, none, none, none},
                 L"file:///C:/a%20b/\u00E9.txt", L"", L"/C:/a%20b/\u00E9.txt",
                 L"/C:/a b/\u00E9.txt", L"\u00E9.txt", L".txt", L"/C:/a b/", none, false},
        Composed{{L"file", L"C:/a b/\u00E9.txt", none, none, none, none, none},
                 L"file:C:/a%20b/\u00E9.txt", none, L"C:/a%20b/\u00E9.txt", L"C:/a b/\u00E9.txt",
                 L"\u00E9.txt", L".txt", L"C:/a b/", none, false},
        Composed{{L"x", L"/%/#/?", L"h", none, none, L"k=a&b=c?", L"f#?"},
                 L"x://h/%25/%23/%3F?k=a&b=c?#f%23?", L"h", L"/%25/%23/%3F", L"/%/#/?", L"?",
                 none, L"/%/#/", L"k=a&b=c?", false},
        Composed{{L"x", L"/", L"h", L"8080", L"a@b", none, none}, L"x://a%40b@h:8080/",
                 L"a%40b@h:8080", L"/", L"/", none, none, L"/", none, false},
        Composed{{L"x", L"/a/./b/../c", L"h", none, none, none, none}, L"x://h/a/c", L"h",
                 L"/a/c", L"/a/c", L"c", none, L"/a/", none, false},
        Composed{{L"x", L"a/b", none, none, none, none, none}, L"x:a/b", none, L"a/b", L"a/b",
                 L"b", none, L"a/", none, false},
        Composed{{L"", L"/p", none, none, none, none, none}, L":/p", none, L"/p", L"/p", L"p",
                 none, L"/", none, false},
        Composed{{none, none, none, none, none, none, none}, L"", none, none, none, none, none,
                 none, none, true},
        Composed{{L"x", L"/[v]\U0001F600 \u00E9", L"[::1]", L"1", L"u v", L"\U0001F600 ", none},
                 L"x://u%20v@[::1]:1/%5Bv%5D\U0001F600%20\u00E9?\U0001F600%20",
                 L"u%20v@[::1]:1", L"/%5Bv%5D\U0001F600%20\u00E9", L"/[v]\U0001F600 \u00E9",
                 L"[v]\U0001F600 \u00E9", none, L"/", L"\U0001F600%20", false}));

TEST(CURICompose, LeavesAHierarchicalPathWithoutSlashThatReparsesAsOpaque) {
    // Without a slash after the colon, the text x:a/b parses as opaque, although the composed URI
    // knows that a/b is a path. Going through the text therefore does not always preserve
    // isHierarchical().
    P<CURI> composed = compose({L"x", L"a/b", none, none, none, none, none});
    EXPECT_TRUE(composed->isHierarchical());
    EXPECT_FALSE(CURI::create(composed->toString())->isHierarchical());
}

TEST(CURICompose, GivesEmptySchemeSpecificPartsWhenEveryPartIsAbsent) {
    P<CURI> uri = compose({none, none, none, none, none, none, none});
    // Both forms are empty here and not null, unlike the authority, path and query of the same
    // URI. The port number -1 means that there is no port.
    EXPECT_EQ(shown(uri->getEscapedSchemeSpecificPart()), L"");
    EXPECT_EQ(shown(uri->getSchemeSpecificPart()), L"");
    EXPECT_EQ(uri->getPortNumber(), -1);
    EXPECT_TRUE(uri->isEmpty());
}

TEST(CURICompose, ReadsThePortAsADecimalNumberFrom0To65535) {
    EXPECT_EQ(compose({L"x", L"/", L"h", L"443", none, none, none})->getPortNumber(), 443);
    // An empty port is rejected, unlike an absent one. 65536 is the first number out of range, and
    // 4294967376 is 2^32 + 80, which would pass as port 80 if the value wrapped at 32 bits.
    for (const wchar_t* port : {L"", L"4a", L"65536", L"4294967376"}) {
        EXPECT_THROW(compose({L"x", L"/", L"h", port, none, none, none}), kivo::CParseError)
            << shown(port);
    }
}

TEST(CURICompose, MakesRelativeURIsOfAPath) {
    P<CURI> relative = CURI::createFromParts(nullptr, String(L"a b/c"));
    EXPECT_TRUE(relative->isRelative());
    EXPECT_EQ(shown(relative->toString()), L"a%20b/c");
    // With three strings the last one is the fragment, whereas in the form with seven the third is
    // the host.
    P<CURI> withFragment = CURI::createFromParts(nullptr, String(L"c"), String(L"f g"));
    EXPECT_EQ(shown(withFragment->toString()), L"c#f%20g");
}

// allowed lists the reserved characters that stay as they are. Null adds none, which leaves
// letters, digits and marks such as - _ . ! ~ plain.
struct Escaped {
    const wchar_t* text;
    const wchar_t* allowed;
    const wchar_t* escaped;
};

void PrintTo(const Escaped& c, std::ostream* os) {
    *os << static_cast<const char*>(String::toUTF8(String(c.text))->getData());
}

class CURIEscapes : public testing::TestWithParam<Escaped> {};

TEST_P(CURIEscapes, EveryCharacterTheComponentDoesNotAllow) {
    const Escaped& c = GetParam();
    EXPECT_EQ(shown(CURI::escape(String(c.text), c.allowed)), shown(c.escaped));
}

TEST_P(CURIEscapes, SoThatUnescapingGivesTheTextBack) {
    const Escaped& c = GetParam();
    // The way back works because % is itself escaped: the text %41 becomes %2541, which decodes to
    // %41 and not to A.
    EXPECT_EQ(shown(CURI::unescape(CURI::escape(String(c.text), c.allowed))), shown(c.text));
}

// The rows with growing sets show that a character is escaped exactly when its set lacks it: /
// becomes %2F in the third row and stays plain in the fourth. Characters beyond ASCII stay plain
// even without a set, while controls, quotes and braces are escaped.
INSTANTIATE_TEST_SUITE_P(
    Texts, CURIEscapes,
    testing::Values(
        Escaped{L"a-_.!~*'()Z9", nullptr, L"a-_.!~*'()Z9"},
        Escaped{L"% #?[]", nullptr, L"%25%20%23%3F%5B%5D"},
        Escaped{L";:,&=+$@/?", L";:,&=+$", L";:,&=+$%40%2F%3F"},
        Escaped{L";:,/@&=+$?", L";:,/@&=+$", L";:,/@&=+$%3F"},
        Escaped{L";:,/?@&=+$#", L";:,/?@&=+$", L";:,/?@&=+$%23"},
        Escaped{L"\u00E9\U0001F600\u4E2D", nullptr, L"\u00E9\U0001F600\u4E2D"},
        Escaped{L"\x01\x7F\"<>\\^`{|}", nullptr, L"%01%7F%22%3C%3E%5C%5E%60%7B%7C%7D"}));

TEST(CURIEscape, ReturnsTheSameStringWhenNothingNeedsEscaping) {
    String text(L"plain/\u00E9");
    // Compares the string objects and not their text. When there is nothing to change the argument
    // itself comes back, so a caller cannot count on getting a copy.
    EXPECT_EQ(CURI::escape(text, L"/").get(), text.get());
    EXPECT_EQ(CURI::escapeNonASCII(String(L"plain")).get()->getLength(), 5);
    String ascii(L"a%20b");
    EXPECT_EQ(CURI::escapeNonASCII(ascii).get(), ascii.get());
    EXPECT_EQ(CURI::unescape(text).get(), text.get());
}

TEST(CURIEscape, KeepsTheNullString) {
    // Null has to stay null, or an absent component would turn into an empty one.
    EXPECT_TRUE(CURI::escape(String(nullptr), L"/")->isNull());
    EXPECT_TRUE(CURI::unescape(String(nullptr))->isNull());
}

TEST(CURIEscapeNonASCII, WritesEachUTF8ByteAsAnUpperCaseEscape) {
    // Only characters beyond ASCII are escaped, so the space stays although it is not valid in a
    // URI.
    EXPECT_EQ(shown(CURI::escapeNonASCII(String(L"a \u00E9"))), L"a %C3%A9");
    EXPECT_EQ(shown(CURI::escapeNonASCII(String(L"\u4E2D\U0001F600\u00FF"))),
              L"%E4%B8%AD%F0%9F%98%80%C3%BF");
    // These four bytes are U+10FFFF, the highest code point.
    EXPECT_EQ(shown(CURI::escapeNonASCII(String::fromUTF8("\xF4\x8F\xBF\xBF"))), L"%F4%8F%BF%BF");
}

TEST(CURIEscapeCodePoint, GivesTheEscapesOfItsUTF8Bytes) {
    EXPECT_EQ(shown(CURI::escapeCodePoint(U'\u00E9')), L"%C3%A9");
    EXPECT_EQ(shown(CURI::escapeCodePoint(U'/')), L"%2F");
    EXPECT_EQ(shown(CURI::escapeCodePoint(U'\U0001F600')), L"%F0%9F%98%80");
    // 0x110000 is one past the last code point; the result is an empty string and not an
    // exception.
    EXPECT_EQ(shown(CURI::escapeCodePoint(0x110000)), L"");
    EXPECT_TRUE(CURI::escapeCodePoint(U'a')->hasEncoding(kivo::ICharEncoding::kLatin1Id));
}

struct Unescaped {
    const wchar_t* text;
    const wchar_t* unescaped;
};

void PrintTo(const Unescaped& c, std::ostream* os) {
    *os << static_cast<const char*>(String::toUTF8(String(c.text))->getData());
}

class CURIUnescapes : public testing::TestWithParam<Unescaped> {};

TEST_P(CURIUnescapes, EveryValidEscapeOnce) {
    EXPECT_EQ(shown(CURI::unescape(String(GetParam().text))), shown(GetParam().unescaped));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CURIUnescapes,
    testing::Values(Unescaped{L"%2541", L"%41"}, Unescaped{L"%G1%4", L"%G1%4"},
                    Unescaped{L"a%20b%2f", L"a b/"}, Unescaped{L"%E9", L"\u00E9"},
                    Unescaped{L"%c3%a9", L"\u00E9"}, Unescaped{L"%C3%41", L"\u00C3A"},
                    Unescaped{L"%F0%9F%98%80!", L"\U0001F600!"},
                    Unescaped{L"%F0%9F%98", L"\u00F0\u009F\u0098"},
                    Unescaped{L"\U0001F600%25", L"\U0001F600%"}));

TEST(CURIUnescape, KeepsAnEscapedZeroInsideTheText) {
    String decoded = CURI::unescape(String(L"a%00b"));
    // The decoded zero counts as a character. Code that reads the data only up to a terminator
    // would see just the a.
    EXPECT_EQ(decoded->getLength(), 3);
    EXPECT_EQ(decoded->charAt(2), static_cast<uint32_t>('b'));
}

TEST(CURIUnescapeNonASCII, DecodesOnlyEscapesOfCharactersFrom0x80Up) {
    EXPECT_EQ(shown(CURI::unescapeNonASCII(String(L"%41%C3%A9%2F%E9"))), L"%41\u00E9%2F\u00E9");
}

TEST(CURIDecodeEscapedChar, ReportsTheCharactersItConsumed) {
    // The x is at position 0, the escapes of one four-byte character take 1 to 12, %41 starts at
    // 13 and a lone %C3 at 16.
    String text(L"x%F0%9F%98%80%41%C3");
    // Starts at a value that no call returns, so the 0 below proves that it is written even when
    // no escape is found.
    int consumed = -5;
    EXPECT_EQ(CURI::decodeEscapedChar(text, text->getPosition(0), consumed), -1);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(CURI::decodeEscapedChar(text, text->getPosition(1), consumed), 0x1F600);
    EXPECT_EQ(consumed, 12);
    EXPECT_EQ(CURI::decodeEscapedChar(text, text->getPosition(13), consumed), 0x41);
    EXPECT_EQ(consumed, 3);
    EXPECT_EQ(CURI::decodeEscapedChar(text, text->getPosition(16), consumed), 0xC3);
    EXPECT_EQ(consumed, 3);
    // Reads one escape without joining a sequence: position 4 holds %9F, and position 5 is the
    // digit after its percent sign, so no escape starts there.
    EXPECT_EQ(CURI::decodeEscapedByte(text, text->getPosition(4)), 0x9F);
    EXPECT_EQ(CURI::decodeEscapedByte(text, text->getPosition(5)), -1);
}

TEST(CURISetQuery, ReplacesTheQueryAndTheText) {
    P<CURI> uri = CURI::create(String(L"x://h/p?old#f"));
    // Takes unescaped text: the space becomes %20, while & stays plain and still separates
    // parameters.
    uri->setQuery(String(L"a b&c"));
    EXPECT_EQ(shown(uri->getEscapedQuery()), L"a%20b&c");
    EXPECT_EQ(shown(uri->getQuery()), L"a b&c");
    EXPECT_EQ(shown(uri->toString()), L"x://h/p?a%20b&c#f");
    // The scheme-specific part has to be renewed along with the whole text; the old fragment stays
    // in both.
    EXPECT_EQ(shown(uri->getEscapedSchemeSpecificPart()), L"//h/p?a%20b&c#f");
    // Null removes the query together with its ?.
    uri->setQuery(String(nullptr));
    EXPECT_FALSE(uri->hasQuery());
    EXPECT_EQ(shown(uri->toString()), L"x://h/p#f");
}

} // namespace
