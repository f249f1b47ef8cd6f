/*
 * Resolves references against base URIs, turns absolute URIs into relative ones, and checks that
 * resolving gives back what was made relative. makeAbsolute and makeRelative change the URI they
 * are called on, while create with a base and a reference returns a new one. The tables hold pairs
 * of URIs with the expected text; single tests look at the parts derived from the new path and at
 * the static helpers that merge and split paths.
 */
#include "kivo/CURI.h"
#include "kivo/IArray.h"
#include "kivo/IString.h"
#include "kivo/Cast.h"
#include "kivo/String.h"

#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

#include <string>

using kivo::CURI;
using kivo::IURI;
using kivo::P;
using kivo::String;
using kivotest::shown;

namespace {

// Wide pointers passed here point at string literals, whose text lives for the whole run; a
// composed std::wstring takes the overload below.
P<CURI> uri(const wchar_t* text) {
    return CURI::create(String(text));
}

// A URI of a text that need not outlive it.
P<CURI> uri(const std::wstring& text) {
    return CURI::create(String::fromWChar(text.c_str()));
}

struct Resolved {
    const wchar_t* reference;
    // The whole URI in CURIResolves, but only what follows the authority in
    // CURIResolvesBelowABareAuthority.
    const wchar_t* resolved;
};

void PrintTo(const Resolved& c, std::ostream* os) {
    *os << '\'' << static_cast<const char*>(String::toUTF8(String(c.reference))->getData()) << '\'';
}

class CURIResolves : public testing::TestWithParam<Resolved> {};

// Its last path segment is d;p, which a relative path replaces, leaving the folder /b/c/.
const wchar_t* const kBase = L"x://a/b/c/d;p?q";

TEST_P(CURIResolves, AgainstTheBase) {
    P<CURI> base = uri(kBase);
    P<CURI> reference = uri(GetParam().reference);
    // Rewrites the reference itself; the base is only read, which the last check confirms.
    reference->makeAbsolute(base);
    EXPECT_EQ(shown(reference->toString()), GetParam().resolved);
    EXPECT_EQ(shown(base->toString()), kBase);
}

// Takes the other way in, create with two URIs, and compares the parts of the result with those of
// a fresh parse, so a file name or path left over from either source would show.
TEST_P(CURIResolves, AsTheTextOfTheResultParsesAgain) {
    P<CURI> resolved = CURI::create(uri(kBase), uri(GetParam().reference));
    P<CURI> reparsed = uri(GetParam().resolved);
    EXPECT_EQ(shown(resolved->getPath()), shown(reparsed->getPath()));
    EXPECT_EQ(shown(resolved->getFilename()), shown(reparsed->getFilename()));
    EXPECT_EQ(shown(resolved->getQuery()), shown(reparsed->getQuery()));
    EXPECT_EQ(shown(resolved->getHost()), shown(reparsed->getHost()));
    EXPECT_EQ(resolved->isRelative(), reparsed->isRelative());
}

// A query alone drops the base's last segment, so ?y gives /b/c/?y, while #s and the empty
// reference keep path and query. ../../../g merges to /b/c/../../../g; two steps remove c and b,
// and the third has nothing to remove and stays, giving /../g. With a scheme of its own, y:g comes
// out unchanged.
INSTANTIATE_TEST_SUITE_P(
    References, CURIResolves,
    testing::Values(Resolved{L"g", L"x://a/b/c/g"}, Resolved{L"./g", L"x://a/b/c/g"},
                    Resolved{L"g/", L"x://a/b/c/g/"}, Resolved{L"/g", L"x://a/g"},
                    Resolved{L"//g", L"x://g"}, Resolved{L"?y", L"x://a/b/c/?y"},
                    Resolved{L"g?y", L"x://a/b/c/g?y"}, Resolved{L"g#s", L"x://a/b/c/g#s"},
                    Resolved{L";x", L"x://a/b/c/;x"}, Resolved{L"#s", L"x://a/b/c/d;p?q#s"},
                    Resolved{L"", L"x://a/b/c/d;p?q"}, Resolved{L".", L"x://a/b/c/"},
                    Resolved{L"./", L"x://a/b/c/"}, Resolved{L"..", L"x://a/b/"},
                    Resolved{L"../", L"x://a/b/"}, Resolved{L"../g", L"x://a/b/g"},
                    Resolved{L"../..", L"x://a/"}, Resolved{L"../../g", L"x://a/g"},
                    Resolved{L"../../../g", L"x://a/../g"}, Resolved{L"./../g", L"x://a/b/g"},
                    Resolved{L"g;x=1/../y", L"x://a/b/c/y"}, Resolved{L"y:g", L"y:g"},
                    Resolved{L"g%20h", L"x://a/b/c/g%20h"}));

// Below an authority a path is rooted: a reference with a path of its own
// against a base that has an authority and no path resolves as against the
// root of that authority; one without a path keeps the base's empty path.
class CURIResolvesBelowABareAuthority : public testing::TestWithParam<Resolved> {};

TEST_P(CURIResolvesBelowABareAuthority, AsTheReferenceRootedThere) {
    const Resolved& c = GetParam();
    for (const wchar_t* authority : {L"x://h", L"x://u@h:81", L"x://"}) {
        const std::wstring base = authority;
        SCOPED_TRACE(shown(base.c_str()));
        P<CURI> resolved = CURI::create(uri(authority), uri(c.reference));
        EXPECT_EQ(shown(resolved->toString()), base + c.resolved);
        EXPECT_EQ(shown(resolved->getPath()), shown(uri(base + c.resolved)->getPath()));
        EXPECT_FALSE(resolved->isRelative());
        // Rows without a leading slash keep the empty path, where a base ending in a slash would
        // contribute its /, so only the rooted results can be compared.
        if (c.resolved[0] == L'/') {
            P<CURI> againstRoot = CURI::create(uri(base + L"/"), uri(c.reference));
            EXPECT_EQ(shown(resolved->toString()), shown(againstRoot->toString()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    References, CURIResolvesBelowABareAuthority,
    testing::Values(Resolved{L"a", L"/a"}, Resolved{L"a/b", L"/a/b"}, Resolved{L"a/", L"/a/"},
                    Resolved{L"./a", L"/a"}, Resolved{L".", L"/"}, Resolved{L"./", L"/"},
                    Resolved{L"a/../b", L"/b"}, Resolved{L"a/..", L"/"}, Resolved{L"..", L"/.."},
                    Resolved{L"../a", L"/../a"}, Resolved{L"a?q", L"/a?q"}, Resolved{L"a#f", L"/a#f"},
                    Resolved{L";p", L"/;p"}, Resolved{L"a%20b", L"/a%20b"}, Resolved{L"/a", L"/a"},
                    Resolved{L"?q", L"?q"}, Resolved{L"#f", L"#f"}, Resolved{L"", L""}));

TEST(CURIMakeAbsolute, TakesTheAuthorityPartsOfTheBase) {
    P<CURI> resolved = CURI::create(uri(L"x://u@a:81/b/c"), uri(L"g?y"));
    EXPECT_FALSE(resolved->isRelative());
    // The base's path /b/c gives the folder /b/, and g replaces c. The scheme-specific part joins
    // the base's authority, the merged path and the reference's query.
    EXPECT_EQ(shown(resolved->getEscapedSchemeSpecificPart()), L"//u@a:81/b/g?y");
    EXPECT_EQ(shown(resolved->getSchemeSpecificPart()), L"//u@a:81/b/g?y");
    EXPECT_EQ(shown(resolved->getUserInfo()), L"u");
    EXPECT_EQ(shown(resolved->getHost()), L"a");
    EXPECT_EQ(resolved->getPortNumber(), 81);
    EXPECT_EQ(shown(resolved->getFilename()), L"g");
    EXPECT_EQ(shown(resolved->getParentFolder()), L"/b/");
}

// The base's path and query stay, but its own fragment is replaced. toString keeps the escape %20
// that getFragment decodes.
TEST(CURIMakeAbsolute, GivesAFragmentAloneTheRestOfTheBase) {
    P<CURI> resolved = CURI::create(uri(L"x://a/b?q#old"), uri(L"#new%20f"));
    EXPECT_EQ(shown(resolved->toString()), L"x://a/b?q#new%20f");
    EXPECT_EQ(shown(resolved->getFragment()), L"new f");
    EXPECT_EQ(shown(resolved->getEscapedSchemeSpecificPart()), L"//a/b?q#new%20f");
    EXPECT_FALSE(resolved->isRelative());
}

// A path with a leading slash replaces the base's path without merging, so its dot segments have
// to be removed on that way too.
TEST(CURIMakeAbsolute, FreesAnAbsolutePathOfDotSegmentsAsParsingDoes) {
    P<CURI> resolved = CURI::create(uri(L"x://a/b/"), uri(L"/c/../d"));
    EXPECT_EQ(shown(resolved->getPath()), L"/d");
    EXPECT_EQ(shown(resolved->getPath()), shown(uri(L"x://a/c/../d")->getPath()));
}

TEST(CURIMakeAbsolute, LeavesBothSourcesOfACopyUnchanged) {
    P<CURI> base = uri(L"x://a/b/");
    P<CURI> reference = uri(L"c");
    // The result is a separate URI, so the reference stays relative, which it would not after
    // makeAbsolute.
    P<CURI> resolved = CURI::create(base.get(), reference.get());
    EXPECT_EQ(shown(resolved->toString()), L"x://a/b/c");
    EXPECT_EQ(shown(reference->toString()), L"c");
    EXPECT_TRUE(reference->isRelative());
    EXPECT_EQ(shown(base->toString()), L"x://a/b/");
}

TEST(CURIMergePaths, ReplacesTheLastSegmentOfTheBase) {
    // Everything after the last slash of the base goes: /a/ and c/../d join to /a/c/../d, cleaned
    // to /a/d.
    EXPECT_EQ(shown(CURI::mergePaths(String(L"/a/b"), String(L"c/../d"))), L"/a/d");
    EXPECT_EQ(shown(CURI::mergePaths(String(L"/a/"), String(nullptr))), L"/a/");
    EXPECT_EQ(shown(CURI::mergePaths(String(L"b"), String(L"c"))), L"c");
    // Without a base path the reference comes back as it is, its dot segment included.
    EXPECT_EQ(shown(CURI::mergePaths(String(nullptr), String(L"./c"))), L"./c");
}

TEST(CURIPathSegments, SplitTheEscapedPathAfterItsLeadingSlash) {
    // Two slashes in a row enclose an empty segment, but the slash at the end adds none, so
    // /a%20b//c/ has three.
    P<kivo::IArray> segments = CURI::getPathSegments(uri(L"x://h/a%20b//c/"));
    ASSERT_EQ(segments->getCount(), 3);
    EXPECT_EQ(shown(String(kivo::cast<kivo::IString>(segments->get(0)))), L"a%20b");
    EXPECT_EQ(shown(String(kivo::cast<kivo::IString>(segments->get(1)))), L"");
    EXPECT_EQ(shown(String(kivo::cast<kivo::IString>(segments->get(2)))), L"c");
}

struct Relativised {
    const wchar_t* target;
    const wchar_t* base;
    const wchar_t* relative;  // null: unchanged
};

void PrintTo(const Relativised& c, std::ostream* os) {
    *os << '\'' << static_cast<const char*>(String::toUTF8(String(c.target))->getData())
        << "' against '" << static_cast<const char*>(String::toUTF8(String(c.base))->getData())
        << '\'';
}

class CURIRelativises : public testing::TestWithParam<Relativised> {};

TEST_P(CURIRelativises, AgainstTheBase) {
    const Relativised& c = GetParam();
    P<CURI> target = uri(c.target);
    target->makeRelative(uri(c.base));
    EXPECT_EQ(shown(target->toString()), c.relative ? c.relative : c.target);
    // A relative result has to drop the authority's parts as well, not just leave them out of
    // toString.
    if (c.relative) {
        EXPECT_TRUE(target->isRelative());
        EXPECT_FALSE(target->hasAuthority());
        EXPECT_FALSE(target->hasHost());
        EXPECT_FALSE(target->hasPort());
        EXPECT_FALSE(target->hasUserInfo());
    }
}

// Whatever makeRelative gives, resolving it against the same base gives the URI back.
TEST_P(CURIRelativises, SoThatResolvingGivesTheURIBack) {
    const Relativised& c = GetParam();
    P<CURI> base = uri(c.base);
    P<CURI> target = uri(c.target);
    target->makeRelative(base);
    // In rows where makeRelative changed nothing the target still has its scheme, and resolving
    // must leave it alone.
    target->makeAbsolute(base);
    EXPECT_EQ(shown(target->toString()), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CURIRelativises,
    testing::Values(
        Relativised{L"x://h/a/d/e.html", L"x://h/a/b/", L"../d/e.html"},
        Relativised{L"x://h/a/d/e.html", L"x://h/a/", L"d/e.html"},
        Relativised{L"x://h/a/b/c.txt", L"x://h/a/b/", L"c.txt"},
        Relativised{L"x://h/a/b/", L"x://h/a/b/", L""},
        Relativised{L"x://h/c/d", L"x://h/", L"c/d"},
        Relativised{L"x://h/c/d", L"x://h/a/b/", nullptr},
        Relativised{L"y://h/a", L"x://h/", nullptr},
        Relativised{L"X://h/a", L"x://h/", nullptr},
        Relativised{L"x://h/a/b?q#f", L"x://h/a/", L"b?q#f"},
        // Another authority cannot be reached by a relative reference.
        Relativised{L"x://k/a/b", L"x://h/a/", nullptr},
        Relativised{L"x://h:1/a/b", L"x://h/a/", nullptr},
        Relativised{L"x:/a/b", L"x://h/a/", nullptr},
        // Against a file, its folder is the base.
        Relativised{L"x://h/a/c.txt", L"x://h/a/b.txt", L"c.txt"},
        Relativised{L"x://h/a/c/d.txt", L"x://h/a/b.txt", L"c/d.txt"},
        Relativised{L"x://h/c.txt", L"x://h/a/b.txt", nullptr},
        Relativised{L"x://h/c.txt", L"x://h/b.txt", L"c.txt"},
        Relativised{L"x://h/a/b", L"x://h/a/b/", L"../b"},
        Relativised{L"x://h/a/b/", L"x://h/a/b", L"b/"},
        Relativised{L"x://h/a//b", L"x://h/a/", L".//b"},
        Relativised{L"x://h/a/k:v", L"x://h/a/", L"./k:v"},
        Relativised{L"x://h", L"x://h/", nullptr},
        Relativised{L"x:a/b", L"x:a/", nullptr},
        Relativised{L"x://h/a%20b/c", L"x://h/a%20b/", L"c"}));

TEST(CURIMakeRelative, LeavesARelativeURIUnchanged) {
    P<CURI> relative = uri(L"a/b");
    relative->makeRelative(uri(L"x://h/"));
    EXPECT_EQ(shown(relative->toString()), L"a/b");
}

TEST(CURIMakeRelative, DerivesTheNamePartsOfTheNewPath) {
    P<CURI> target = uri(L"x://h/a/d/e%20f.html");
    target->makeRelative(uri(L"x://h/a/b/"));
    // From /a/b/ one step up reaches the shared /a/, then the path goes down into d. The leading
    // .. has nothing before it to remove, so the decoded path and the folder keep it.
    EXPECT_EQ(shown(target->getEscapedPath()), L"../d/e%20f.html");
    EXPECT_EQ(shown(target->getPath()), L"../d/e f.html");
    EXPECT_EQ(shown(target->getFilename()), L"e f.html");
    EXPECT_EQ(shown(target->getParentFolder()), L"../d/");
    EXPECT_EQ(shown(target->getEscapedSchemeSpecificPart()), L"../d/e%20f.html");
    EXPECT_FALSE(target->hasScheme());
}

} // namespace
