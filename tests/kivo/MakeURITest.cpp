/*
 * Builds URIs from a scheme and an unescaped path, then reads them back through IURI. One
 * parameterised test runs for the listed schemes and checks the whole text, the path in both its
 * forms, and that no other component has been set.
 */
#include "kivo/MakeURI.h"

#include "kivo/CURI.h"
#include "kivo/Cast.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace kivo;
using kivo::test::wideText;

namespace {

// The first two members go into makeURI; the other two are the results expected from it.
struct Made {
    const char* scheme;
    const wchar_t* path;
    const wchar_t* text;
    const wchar_t* escapedPath;
};

// GoogleTest finds this overload by argument type and names a case by its scheme; without it the
// struct would be printed as raw bytes.
void PrintTo(const Made& m, std::ostream* os) {
    *os << m.scheme;
}

class MakeURITest : public testing::TestWithParam<Made> {};

TEST_P(MakeURITest, SetsSchemeAndPathOnly) {
    const Made& m = GetParam();
    P<IURI> uri = makeURI(m.scheme, String::fromWChar(m.path));
    ASSERT_NE(nullptr, uri.get());
    EXPECT_NE(nullptr, cast<CURI>(uri.get()));
    EXPECT_EQ(std::wstring(m.text), wideText(uri->toString()));
    EXPECT_TRUE(uri->hasScheme(String(m.scheme)));
    EXPECT_EQ(std::wstring(m.path), wideText(uri->getPath()));
    EXPECT_EQ(std::wstring(m.escapedPath), wideText(uri->getEscapedPath()));
    EXPECT_FALSE(uri->hasAuthority());
    EXPECT_FALSE(uri->hasHost());
    EXPECT_FALSE(uri->hasPort());
    EXPECT_FALSE(uri->hasUserInfo());
    EXPECT_FALSE(uri->hasQuery());
    EXPECT_FALSE(uri->hasFragment());
}

// In the second case a raw # would begin a fragment and a raw ? a query, so both must come out as
// %23 and %3F.
INSTANTIATE_TEST_SUITE_P(
    Paths, MakeURITest,
    testing::Values(
        Made{"registry", L"HKEY_CLASSES_ROOT/mailto/shell/open/command/",
             L"registry:HKEY_CLASSES_ROOT/mailto/shell/open/command/",
             L"HKEY_CLASSES_ROOT/mailto/shell/open/command/"},
        // The path is taken unescaped and escaped for its component.
        Made{"winsysicon", L"a b#c?d%", L"winsysicon:a%20b%23c%3Fd%25", L"a%20b%23c%3Fd%25"},
        Made{"file", L"/C:/data/a.txt", L"file:/C:/data/a.txt", L"/C:/data/a.txt"}));

} // namespace
