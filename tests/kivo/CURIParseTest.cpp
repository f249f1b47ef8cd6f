/*
 * Parses URI texts into components and compares them with tables of expected values. A row goes
 * through CURI::create, the getters are read back, and a second test on the same rows checks that
 * toString returns the text that went in. Further tables cover escaped non-ASCII characters,
 * refused ports and dot segments. Single tests pin down text encodings, lengths counted in
 * characters, the lifetime of the parsed text and segment search.
 */
#include "kivo/CParseError.h"
#include "kivo/CURI.h"
#include "kivo/String.h"

#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

#include <string>

using kivo::CURI;
using kivo::P;
using kivo::String;
using kivotest::shown;

namespace {

// Every field of a parsed URI; nullptr stands for an absent component.
struct Parsed {
    const wchar_t* text;
    // Empty and absent differ: the text :x has the empty scheme, while a/b:c has none, since its
    // colon follows a slash.
    const wchar_t* scheme;
    // All the text after the scheme's colon, with query and fragment. Without a scheme it is the
    // whole text, and the empty text gives an empty string here, not an absent one.
    const wchar_t* escapedSchemeSpecificPart;
    const wchar_t* authority;
    const wchar_t* userInfo;
    const wchar_t* host;
    const wchar_t* port;
    int portNumber;
    const wchar_t* escapedPath;
    // The escaped path after decoding and removal of dot segments, in that order: /a/%2E%2E/b
    // decodes to /a/../b and ends as /b.
    const wchar_t* path;
    const wchar_t* filename;
    // The path /a.b/ has the item name a.b but no file name; a/, with no slash before its segment,
    // has neither.
    const wchar_t* itemname;
    // Starts at the last dot of the file name and includes it, so .profile is all extension,
    // a.tar.gz gives .gz and a. gives a single dot.
    const wchar_t* extension;
    // Decoded, but with its dot segments left in: /a/b/../c.txt has the folder /a/b/../ while its
    // path is /a/c.txt. For /a.b/ it is the folder around the item, /.
    const wchar_t* parentFolder;
    const wchar_t* query;
    const wchar_t* fragment;
    bool relative;
    // True without a scheme, or when a forward slash follows the scheme's colon. Otherwise the
    // whole rest is the path and nothing is split off: x:a?b#c has the path a?b#c and neither
    // query nor fragment.
    bool hierarchical;
};

void PrintTo(const Parsed& c, std::ostream* os) {
    *os << '\'' << static_cast<const char*>(String::toUTF8(String(c.text))->getData()) << '\'';
}

class CURIParses : public testing::TestWithParam<Parsed> {};

TEST_P(CURIParses, IntoItsComponents) {
    const Parsed& c = GetParam();
    P<CURI> uri = CURI::create(String(c.text));
    EXPECT_EQ(shown(uri->getScheme()), shown(c.scheme));
    EXPECT_EQ(shown(uri->getEscapedSchemeSpecificPart()), shown(c.escapedSchemeSpecificPart));
    EXPECT_EQ(shown(uri->getAuthority()), shown(c.authority));
    EXPECT_EQ(shown(uri->getUserInfo()), shown(c.userInfo));
    EXPECT_EQ(shown(uri->getHost()), shown(c.host));
    EXPECT_EQ(shown(uri->getPort()), shown(c.port));
    EXPECT_EQ(uri->getPortNumber(), c.portNumber);
    EXPECT_EQ(shown(uri->getEscapedPath()), shown(c.escapedPath));
    EXPECT_EQ(shown(uri->getPath()), shown(c.path));
    EXPECT_EQ(shown(uri->getFilename()), shown(c.filename));
    EXPECT_EQ(shown(uri->getItemname()), shown(c.itemname));
    EXPECT_EQ(shown(uri->getFileExtension()), shown(c.extension));
    EXPECT_EQ(shown(uri->getParentFolder()), shown(c.parentFolder));
    EXPECT_EQ(shown(uri->getQuery()), shown(c.query));
    EXPECT_EQ(shown(uri->getFragment()), shown(c.fragment));
    EXPECT_EQ(uri->isRelative(), c.relative);
    EXPECT_EQ(uri->isHierarchical(), c.hierarchical);
}

// Holds for these rows because their escapes are ASCII ones; an escaped non-ASCII character is
// decoded on the way in and comes back as the character.
TEST_P(CURIParses, BackToTheTextItWasParsedFrom) {
    const Parsed& c = GetParam();
    EXPECT_EQ(shown(CURI::create(String(c.text))->toString()), shown(c.text));
}

const wchar_t* const none = nullptr;

INSTANTIATE_TEST_SUITE_P(
    Texts, CURIParses,
    testing::Values(
        Parsed{L"x://ann@host:8080/a/b.txt?k=1#frag", L"x", L"//ann@host:8080/a/b.txt?k=1#frag",
               L"ann@host:8080", L"ann", L"host", L"8080", 8080, L"/a/b.txt", L"/a/b.txt",
               L"b.txt", L"b.txt", L".txt", L"/a/", L"k=1", L"frag", false, true},
        Parsed{L"", none, L"", none, none, none, none, -1, none, none, none, none, none, none,
               none, none, true, true},
        Parsed{L"#frag", none, L"#frag", none, none, none, none, -1, none, none, none, none, none,
               none, none, L"frag", true, true},
        Parsed{L"?q", none, L"?q", none, none, none, none, -1, none, none, none, none, none, none,
               L"q", none, true, true},
        Parsed{L"a/b", none, L"a/b", none, none, none, none, -1, L"a/b", L"a/b", L"b", L"b", none,
               L"a/", none, none, true, true},
        Parsed{L"/a", none, L"/a", none, none, none, none, -1, L"/a", L"/a", L"a", L"a", none,
               L"/", none, none, true, true},
        Parsed{L"a/b:c", none, L"a/b:c", none, none, none, none, -1, L"a/b:c", L"a/b:c", L"b:c",
               L"b:c", none, L"a/", none, none, true, true},
        Parsed{L"x://host?", L"x", L"//host?", L"host", none, L"host", none, -1, none, none, none,
               none, none, none, L"", none, false, true},
        Parsed{L"x://host#", L"x", L"//host#", L"host", none, L"host", none, -1, none, none, none,
               none, none, none, none, L"", false, true},
        Parsed{L"x://host", L"x", L"//host", L"host", none, L"host", none, -1, none, none, none,
               none, none, none, none, none, false, true},
        Parsed{L":x", L"", L"x", none, none, none, none, -1, L"x", L"x", L"x", L"x", none, none,
               none, none, false, false},
        Parsed{L"C:/dir/f.txt", L"C", L"/dir/f.txt", none, none, none, none, -1, L"/dir/f.txt",
               L"/dir/f.txt", L"f.txt", L"f.txt", L".txt", L"/dir/", none, none, false, true},
        Parsed{L"C:\\dir\\f.txt", L"C", L"\\dir\\f.txt", none, none, none, none, -1,
               L"\\dir\\f.txt", L"\\dir\\f.txt", L"\\dir\\f.txt", L"\\dir\\f.txt", L".txt", none,
               none, none, false, false},
        Parsed{L"x:a?b#c", L"x", L"a?b#c", none, none, none, none, -1, L"a?b#c", L"a?b#c",
               L"a?b#c", L"a?b#c", none, none, none, none, false, false},
        Parsed{L"x://ex%61mple/", L"x", L"//ex%61mple/", L"example", none, L"ex%61mple", none, -1,
               L"/", L"/", none, none, none, L"/", none, none, false, true},
        Parsed{L"file:///a%20b/c", L"file", L"///a%20b/c", L"", none, L"", none, -1, L"/a%20b/c",
               L"/a b/c", L"c", L"c", none, L"/a b/", none, none, false, true},
        Parsed{L"file:///a/%2E%2E/b", L"file", L"///a/%2E%2E/b", L"", none, L"", none, -1,
               L"/a/%2E%2E/b", L"/b", L"b", L"b", none, L"/a/../", none, none, false, true},
        Parsed{L"x://[::1]:80/", L"x", L"//[::1]:80/", L"[::1]:80", none, L"[::1]", L"80", 80,
               L"/", L"/", none, none, none, L"/", none, none, false, true},
        Parsed{L"x://[::1]/", L"x", L"//[::1]/", L"[::1]", none, L"[::1]", none, -1, L"/", L"/",
               none, none, none, L"/", none, none, false, true},
        Parsed{L"x://u:pw@h:7/", L"x", L"//u:pw@h:7/", L"u:pw@h:7", L"u:pw", L"h", L"7", 7, L"/",
               L"/", none, none, none, L"/", none, none, false, true},
        Parsed{L"file:///a/b/..", L"file", L"///a/b/..", L"", none, L"", none, -1, L"/a/b/..",
               L"/a/", L"..", L"..", L".", L"/a/b/", none, none, false, true},
        Parsed{L"file:///a/b/../c.txt", L"file", L"///a/b/../c.txt", L"", none, L"", none, -1,
               L"/a/b/../c.txt", L"/a/c.txt", L"c.txt", L"c.txt", L".txt", L"/a/b/../", none,
               none, false, true},
        Parsed{L"file:///C:/x", L"file", L"///C:/x", L"", none, L"", none, -1, L"/C:/x", L"/C:/x",
               L"x", L"x", none, L"/C:/", none, none, false, true},
        Parsed{L"//host/p", none, L"//host/p", L"host", none, L"host", none, -1, L"/p", L"/p",
               L"p", L"p", none, L"/", none, none, true, true},
        Parsed{L"x://h/a.b/", L"x", L"//h/a.b/", L"h", none, L"h", none, -1, L"/a.b/", L"/a.b/",
               none, L"a.b", none, L"/", none, none, false, true},
        Parsed{L"a/", none, L"a/", none, none, none, none, -1, L"a/", L"a/", none, none, none,
               none, none, none, true, true},
        Parsed{L"x:///.profile", L"x", L"///.profile", L"", none, L"", none, -1, L"/.profile",
               L"/.profile", L".profile", L".profile", L".profile", L"/", none, none, false, true},
        Parsed{L"x:///a.tar.gz?", L"x", L"///a.tar.gz?", L"", none, L"", none, -1, L"/a.tar.gz",
               L"/a.tar.gz", L"a.tar.gz", L"a.tar.gz", L".gz", L"/", L"", none, false, true},
        Parsed{L"x:///a.", L"x", L"///a.", L"", none, L"", none, -1, L"/a.", L"/a.", L"a.", L"a.",
               L".", L"/", none, none, false, true}));

// Escapes of non-ASCII characters are decoded before parsing; ASCII escapes stay.
struct Decoded {
    const wchar_t* text;
    // Keeps ASCII escapes as written: %C3%41 becomes the character U+00C3 followed by %41, because
    // byte 41 cannot continue the sequence that C3 opens.
    const wchar_t* escapedPath;
    const wchar_t* path;
};

void PrintTo(const Decoded& c, std::ostream* os) {
    *os << '\'' << static_cast<const char*>(String::toUTF8(String(c.text))->getData()) << '\'';
}

class CURIDecodesNonASCIIEscapes : public testing::TestWithParam<Decoded> {};

TEST_P(CURIDecodesNonASCIIEscapes, BeforeParsing) {
    const Decoded& c = GetParam();
    P<CURI> uri = CURI::create(String(c.text));
    EXPECT_EQ(shown(uri->getEscapedPath()), shown(c.escapedPath));
    EXPECT_EQ(shown(uri->getPath()), shown(c.path));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CURIDecodesNonASCIIEscapes,
    testing::Values(
        Decoded{L"file:///%C3%A9", L"/\u00E9", L"/\u00E9"},
        Decoded{L"file:///\u00E9", L"/\u00E9", L"/\u00E9"},
        // A lone escaped byte from 0x80 up is a Latin-1 character.
        Decoded{L"file:///a/%E9.txt", L"/a/\u00E9.txt", L"/a/\u00E9.txt"},
        // An incomplete sequence decodes its lead byte alone.
        Decoded{L"file:///%C3%41", L"/\u00C3%41", L"/\u00C3A"},
        Decoded{L"file:///%F0%9F%98%80.txt", L"/\U0001F600.txt", L"/\U0001F600.txt"},
        Decoded{L"file:///\U0001F600%20x", L"/\U0001F600%20x", L"/\U0001F600 x"},
        // The escaped UTF-8 form of a surrogate is no character: each byte
        // decodes alone.
        Decoded{L"file:///%ED%A0%80", L"/\u00ED\u00A0\u0080", L"/\u00ED\u00A0\u0080"}));

// Escapes in path, query and fragment are decoded alike, so both spellings print the same text,
// and toASCIIString writes the characters as escaped UTF-8 bytes, U+00E9 giving %C3%A9.
TEST(CURIParse, GivesTheSameURIForEscapedAndPlainNonASCIICharacters) {
    P<CURI> escaped = CURI::create(String(L"file:///a/%C3%A9/%F0%9F%98%80?%C3%A9#%C3%A9"));
    P<CURI> plain = CURI::create(String(L"file:///a/\u00E9/\U0001F600?\u00E9#\u00E9"));
    EXPECT_EQ(shown(escaped->toString()), shown(plain->toString()));
    EXPECT_EQ(shown(escaped->getFilename()), L"\U0001F600");
    EXPECT_EQ(shown(escaped->getQuery()), L"\u00E9");
    EXPECT_EQ(shown(escaped->toASCIIString()), L"file:///a/%C3%A9/%F0%9F%98%80?%C3%A9#%C3%A9");
}

TEST(CURIParse, ReadsTextOfEveryEncoding) {
    P<CURI> wide = CURI::create(String(L"x://h/\u00E9\U0001F600/f.txt"));
    P<CURI> utf8 = CURI::create(String::fromUTF8("x://h/\xC3\xA9\xF0\x9F\x98\x80/f.txt"));
    P<CURI> latin1 = CURI::create(String::fromLatin1("x://h/\xE9/f.txt"));
    EXPECT_EQ(shown(utf8->toString()), shown(wide->toString()));
    EXPECT_EQ(shown(utf8->getParentFolder()), L"/\u00E9\U0001F600/");
    EXPECT_EQ(shown(latin1->getParentFolder()), L"/\u00E9/");
}

TEST(CURIParse, CountsComponentsBySurrogatePairsAsOneCharacter) {
    P<CURI> uri = CURI::create(String(L"x://h/\U0001F600/\U0001F601.t\U0001F602"));
    // Counts U+1F601, the dot, t and U+1F602. With a 16-bit wchar_t the name takes six units, so
    // mixing units with characters would give a wrong length.
    EXPECT_EQ(uri->getFilename()->getLength(), 4);
    EXPECT_EQ(uri->getFileExtension()->getLength(), 3);
    EXPECT_EQ(shown(uri->getFileExtension()), L".t\U0001F602");
    EXPECT_EQ(uri->getParentFolder()->getLength(), 3);
}

TEST(CURIParse, MakesComponentsThatOutliveTheParsedText) {
    P<CURI> uri;
    {
        wchar_t* text = new wchar_t[32];
        std::wcscpy(text, L"x://h/dir/file.txt?q");
        uri = CURI::create(String::fromWChar(text));
        // The second text has the length and layout of the first, so a component that still
        // pointed into the buffer would read as z's instead of passing by chance.
        std::wcscpy(text, L"y://k/zzz/zzzz.zzz?z");
        delete[] text;
    }
    EXPECT_EQ(shown(uri->getFilename()), L"file.txt");
    EXPECT_EQ(shown(uri->toString()), L"x://h/dir/file.txt?q");
}

struct BadPort {
    const wchar_t* text;
};

void PrintTo(const BadPort& c, std::ostream* os) {
    *os << '\'' << static_cast<const char*>(String::toUTF8(String(c.text))->getData()) << '\'';
}

class CURIRefusesPort : public testing::TestWithParam<BadPort> {};

TEST_P(CURIRefusesPort, WithAParseError) {
    try {
        CURI::create(String(GetParam().text));
        FAIL() << "no CParseError";
    } catch (const kivo::CParseError& e) {
        EXPECT_EQ(shown(e.getType()), L"Parse error");
        EXPECT_EQ(shown(e.getMessage()), L"Error parsing integer.");
    }
}

// An empty port is refused, not treated as absent, and so is a sign. 4294967376 is 2^32 + 80 and
// would pass as port 80 after 32-bit wrapping, as 65536 would become 0 in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, CURIRefusesPort,
    testing::Values(BadPort{L"x://host:/a"}, BadPort{L"x://host:8o/"}, BadPort{L"x://host:+80/"},
                    BadPort{L"x://host:-1/"},
                    // Out of range: refused instead of wrapping into another port.
                    BadPort{L"x://host:65536/"}, BadPort{L"x://host:4294967376/"},
                    BadPort{L"x://host:99999999999999999999/"}));

// Both ends of the range are valid, and 65536 is refused in the table above. Leading zeros neither
// change the value nor make it octal: 00080 is 80.
TEST(CURIParse, AcceptsPortsFromZeroTo65535) {
    EXPECT_EQ(CURI::create(String(L"x://h:0/"))->getPortNumber(), 0);
    EXPECT_EQ(CURI::create(String(L"x://h:65535/"))->getPortNumber(), 65535);
    EXPECT_EQ(CURI::create(String(L"x://h:00080/"))->getPortNumber(), 80);
}

struct DotCase {
    const wchar_t* path;
    // A .. removes the segment before it; one with nothing left to remove stays. /a/b/../../../c
    // loses b, then a, and keeps the third .., giving /../c. A dot segment at the end leaves the
    // slash before it, so /a/b/.. becomes /a/.
    const wchar_t* cleaned;
};

void PrintTo(const DotCase& c, std::ostream* os) {
    *os << '\'' << static_cast<const char*>(String::toUTF8(String(c.path))->getData()) << '\'';
}

class CURIRemovesDotSegments : public testing::TestWithParam<DotCase> {};

TEST_P(CURIRemovesDotSegments, OfAPath) {
    String path(GetParam().path);
    CURI::removeDotSegments(path);
    EXPECT_EQ(shown(path), shown(GetParam().cleaned));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CURIRemovesDotSegments,
    testing::Values(DotCase{L"/a/b/../c", L"/a/c"}, DotCase{L"/a/b/..", L"/a/"},
                    DotCase{L"a/./b/.", L"a/b/"}, DotCase{L".", L""},
                    DotCase{L"a/../../b", L"../b"}, DotCase{L"/a/b/../../../c", L"/../c"},
                    DotCase{L"/../a", L"/../a"}, DotCase{L".a/..b", L".a/..b"},
                    DotCase{L"a/...", L"a/..."}, DotCase{L"./a/./", L"a/"},
                    DotCase{L"/a/\U0001F600/../b", L"/a/b"}, DotCase{L"..", L".."}));

// Dots inside a longer segment do not count, so b.c and ..d leave nothing to do, and the same
// string object must stay, not an equal new one.
TEST(CURIRemoveDotSegments, KeepsTheSameStringWhenNothingIsRemoved) {
    String path(L"/a/b.c/..d");
    const kivo::IString* before = path.get();
    CURI::removeDotSegments(path);
    EXPECT_EQ(path.get(), before);
}

TEST(CURIFindSegment, FindsOnlyWholeSegments) {
    String path(L"a../../x/..");
    // The dots at 1 and 2 belong to the segment a.., so the first whole match starts at 4.
    EXPECT_EQ(CURI::findSegment(path->getPosition(0), path, L"..").charIndex, 4);
    // Starting at 5, inside the match at 4, the search goes on to the one at 9.
    EXPECT_EQ(CURI::findSegment(path->getPosition(5), path, L"..").charIndex, 9);
    // Position 10 is the second dot of the last segment, with no segment start after it; a failed
    // search returns the end position.
    EXPECT_TRUE(CURI::findSegment(path->getPosition(10), path, L"..").isEnd());
    EXPECT_TRUE(CURI::findSegment(path->getPosition(0), path, L".").isEnd());
}

TEST(CURIDefault, HasEveryComponentAbsent) {
    P<CURI> uri = CURI::create();
    EXPECT_TRUE(uri->isRelative());
    EXPECT_TRUE(uri->isHierarchical());
    // Differs from parsing an empty text, which gives an empty scheme-specific part; toString is
    // empty for both.
    EXPECT_TRUE(uri->getEscapedSchemeSpecificPart()->isNull());
    EXPECT_TRUE(uri->getPath()->isNull());
    EXPECT_EQ(uri->getPortNumber(), -1);
    EXPECT_EQ(shown(uri->toString()), L"");
}

} // namespace
