/*
 * Checks that a version record keeps its description and prints its parts as
 * major.minor.build.revision, and that a copy is an independently counted object.
 */
#include "kivo/COSVersionInfo.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

using kivo::COSVersionInfo;
using kivo::make;
using kivo::P;
using kivo::String;
using kivo::test::wideText;

TEST(COSVersionInfoTest, KeepsTheDescriptionAndPrintsTheParts) {
    String description = String::fromWChar(L"Windows 7");
    P<COSVersionInfo> info = make<COSVersionInfo>(description, 6, 1, 0, 7601);
    EXPECT_EQ(L"6.1.0.7601", wideText(info->toString()));
    // Equal pointers show that the text is shared and not duplicated.
    EXPECT_EQ(description.get(), info->getDescription().get());
}

TEST(COSVersionInfoTest, CopyHasEqualPartsSharesTheDescriptionAndCountsOnItsOwn) {
    P<COSVersionInfo> original = make<COSVersionInfo>(String::fromWChar(L"Windows 10"), 10, 0, 19045, 3);
    // Raises the original's count to 2, so that a count copied along with the fields would show up
    // at the end.
    P<COSVersionInfo> extra = original;
    P<COSVersionInfo> copy = make<COSVersionInfo>(*original);
    EXPECT_EQ(10, copy->getMajor());
    EXPECT_EQ(0, copy->getMinor());
    EXPECT_EQ(19045, copy->getBuild());
    EXPECT_EQ(3, copy->getRevision());
    EXPECT_EQ(original->getDescription().get(), copy->getDescription().get());
    EXPECT_EQ(L"10.0.19045.3", wideText(copy->toString()));
    // The original's references are not the copy's.
    EXPECT_EQ(1, copy->getReferenceCount());
}
