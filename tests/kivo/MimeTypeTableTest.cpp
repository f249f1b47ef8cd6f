/*
 * Checks the table from file extensions to MIME types: the form of its entries, lookup by key, and
 * first use from several threads. The lookup answers an empty string for a key it does not find,
 * so callers see no error.
 */
#include "kivo/MimeTypeTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kivo {
namespace {

TEST(MimeTypeTable, HoldsEveryExtensionOnceWithTheLaterOfTwoPairsKept) {
    const MimeTypeTable& table = getMimeTypeTable();
    EXPECT_EQ(table.size(), 197u);
    for (const auto& entry : table) {
        EXPECT_EQ(entry.first[0], '.') << entry.first;
        EXPECT_EQ(entry.first.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << entry.first;
        EXPECT_NE(entry.second.find('/'), std::string::npos) << entry.first;
    }
    // Equal addresses show that a second call hands out the same table and does not build another.
    EXPECT_EQ(&getMimeTypeTable(), &table);
}

TEST(MimeTypeTable, LooksUpKeysIgnoringTheCaseOfAsciiLetters) {
    struct Case {
        const char* key;
        const char* mimeType;
    };
    // A key needs its leading dot and is not trimmed: "jpg" and ".jpg " both find nothing.
    const Case cases[] = {
        {".jpg", "image/jpeg"},
        {".JPG", "image/jpeg"},
        {".Jpg", "image/jpeg"},
        {".dvr-ms", "video/mpeg"},
        {".DVR-MS", "video/mpeg"},
        {".wbmxl", "application/vnd.wap.wbxml"},
        {".kivoaudio", "audio/ogg"},
        {".flac", "audio/flac"},
        {".ics", "text/calendar"},
        {".ice", "x-conference/x-cooltalk"},
        {".3gp", "video/3gp"},
        {".doc", "application/msword"},
        {"jpg", ""},
        {"", ""},
        {".", ""},
        {".jpg ", ""},
        // Only ASCII letters fold: the Latin-1 capital stays as it is.
        {".\xC9", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookupMimeTable(c.key), c.mimeType) << c.key;
}

TEST(MimeTypeTable, ThreadsThatUseItFirstTogetherSeeOneTable) {
    std::vector<const MimeTypeTable*> seen(8, nullptr);
    std::vector<std::string> answers(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run. Each thread
    // writes only its own elements, so the vectors need no lock.
    for (size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&, index] {
            answers[index] = lookupMimeTable(".png");
            seen[index] = &getMimeTypeTable();
        });
    // The results may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t index = 0; index < seen.size(); ++index) {
        EXPECT_EQ(seen[index], seen[0]);
        EXPECT_EQ(answers[index], "image/png");
    }
}

} // namespace
} // namespace kivo
