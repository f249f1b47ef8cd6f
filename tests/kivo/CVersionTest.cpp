/*
 * Checks that a version prints its four signed parts in order, joined by dots, and gives each part
 * back unchanged.
 */
#include "kivo/CVersion.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <climits>

using kivo::CVersion;
using kivo::make;
using kivo::P;
using kivo::test::wideText;

TEST(CVersionTest, PrintsTheFourPartsSeparatedByDots) {
    struct Case {
        int32_t major, minor, build, revision;
        const wchar_t* expected;
    };
    // Parts are plain signed numbers: a negative one keeps its sign and is not treated as unset,
    // and both ends of the int range print in full.
    const Case cases[] = {
        {10, 0, 10240, 16384, L"10.0.10240.16384"},
        {6, 1, 7601, 0, L"6.1.7601.0"},
        {1, -1, 0, 0, L"1.-1.0.0"},
        {0, 0, 0, 0, L"0.0.0.0"},
        {INT_MIN, INT_MAX, -7, 65535, L"-2147483648.2147483647.-7.65535"},
    };
    for (const Case& c : cases) {
        P<CVersion> version = make<CVersion>(c.major, c.minor, c.build, c.revision);
        EXPECT_EQ(c.expected, wideText(version->toString()));
        EXPECT_EQ(c.major, version->getMajor());
        EXPECT_EQ(c.minor, version->getMinor());
        EXPECT_EQ(c.build, version->getBuild());
        EXPECT_EQ(c.revision, version->getRevision());
    }
}

TEST(CVersionTest, PrintsThroughTheObjectInterface) {
    // Held as the base interface, so toString() must reach the version's own text through virtual
    // dispatch.
    P<kivo::IBase> version = make<CVersion>(2, 3, 4, 5);
    EXPECT_EQ(L"2.3.4.5", wideText(version->toString()));
}
