#include "kivo/CLogManager.h"

#include "kivo/CError.h"
#include "kivo/String.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo;
using kivo::test::wideText;

TEST(CLogManagerTest, NewManagerHasNoEntries) {
    EXPECT_TRUE(make<CLogManager>()->getEntries().empty());
}

TEST(CLogManagerTest, KeepsErrorEntriesInTheOrderReceived) {
    P<CLogManager> logs = make<CLogManager>();
    logs->logException(String("kivo_shared"), CError(String("disk full"), String("Error")));
    logs->logError(String("other"), String("unknown exception"));

    std::vector<CLogManager::Entry> entries = logs->getEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, 3);
    EXPECT_EQ(wideText(entries[0].component), L"kivo_shared");
    EXPECT_EQ(wideText(entries[0].text), L"disk full");
    EXPECT_EQ(entries[1].level, 3);
    EXPECT_EQ(wideText(entries[1].component), L"other");
    EXPECT_EQ(wideText(entries[1].text), L"unknown exception");
}

TEST(CLogManagerTest, ReachedThroughTheLogInterface) {
    P<CLogManager> logs = make<CLogManager>();
    ILog* log = logs.get();
    log->logError(String("c"), String("t"));
    EXPECT_EQ(logs->getEntries().size(), 1u);
}
