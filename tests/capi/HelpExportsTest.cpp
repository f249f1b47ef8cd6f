// The help exports as a host sees them through kivo.dll. Where a topic goes
// is the unit tests' business; here the real viewer is asked only for files
// it cannot show, which it answers at once.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo::test;

namespace {

// Each test leaves the thread without a last error.
class HelpExports : public ::testing::Test {
protected:
    // A null handle is enough: the check is a guarded call, so it clears the last error even when
    // it answers 0.
    void TearDown() override { KIVO_ImageObject_IsValid(nullptr); }
};

// Leaves a parse failure as the calling thread's last error.
void failToParse() {
    // "8x" is no integer, so the port fails to parse and the handle is null. Releasing it leaves
    // the last error alone, so the error outlives the holder.
    Handle uri(KIVO_IURI_CreateUri2(L"x://h:8x/"));
}

} // namespace

TEST_F(HelpExports, OnlyCompiledHelpFilesGiveHelpObjects) {
    struct Row {
        const wchar_t* uri;
        bool help;
    };
    // Only the last extension counts, in any case and under any scheme: "manual.chm.bak" ends in
    // ".bak" and gives no help.
    const Row rows[] = {
        {L"file:///C:/docs/manual.chm", true},
        {L"file:///C:/docs/Manual.CHM", true},
        {L"http://example.com/help/manual.chm", true},
        {L"file:///C:/docs/manual.hlp", false},
        {L"file:///C:/docs/manual.htm", false},
        {L"file:///C:/docs/manual", false},
        {L"file:///C:/docs/manual.chm.bak", false},
    };
    for (const Row& row : rows) {
        // Without an error to clear, the check for none below would pass whatever the export did.
        failToParse();
        Handle help(KIVO_IHELPMANAGER_CreateHelp(row.uri));
        EXPECT_EQ(row.help, help.get() != nullptr) << row.uri;
        EXPECT_TRUE(hasNoLastError()) << row.uri;
    }
}

TEST_F(HelpExports, NullURIGivesNoHelpAndNoError) {
    failToParse();
    EXPECT_EQ(nullptr, KIVO_IHELPMANAGER_CreateHelp(nullptr));
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(HelpExports, BadURITextGivesNoHelpAndALastError) {
    // No failure is planted first, so the error read below has to come from this call. The
    // extension is a good one, which leaves the port as the only reason to fail.
    EXPECT_EQ(nullptr, KIVO_IHELPMANAGER_CreateHelp(L"x://h:8x/manual.chm"));
    LastError error;
    EXPECT_FALSE(error.none());
}

TEST_F(HelpExports, TopicOfAMissingFileIsShownWithoutComplaint) {
    ScratchFolder folder;
    std::wstring uri = takeText(KIVO_NativePathToUri(folder.file(L"missing.chm").c_str()));
    Handle help(KIVO_IHELPMANAGER_CreateHelp(uri.c_str()));
    ASSERT_NE(nullptr, help.get());
    const wchar_t* const topics[] = {L"intro", L"", nullptr};
    for (const wchar_t* topic : topics) {
        failToParse();
        // 1 means the request was accepted, not that a page appeared, as the file does not exist.
        // An empty and a null topic are accepted too.
        EXPECT_EQ(1, KIVO_IHELP_ShowTopic(help.get(), topic)) << (topic ? topic : L"(null)");
        EXPECT_TRUE(hasNoLastError());
    }
}

TEST_F(HelpExports, HandlesWithoutHelpShowNothingAndLeaveNoError) {
    // "b.txt" has no folder, so this handle is not null yet holds no object.
    Handle noObject(KIVO_IURI_getFolderURI(Handle(KIVO_IURI_CreateUri2(L"b.txt")).get()));
    Handle block(KIVO_MemoryBlock_create());
    Handle text(KIVO_IURI_getScheme(Handle(KIVO_IURI_CreateUri2(L"x:a")).get()));
    // A valid object of the wrong kind: its text names a .chm file, but only CreateHelp makes a
    // help object of that.
    Handle uri(KIVO_IURI_CreateUri2(L"file:///C:/docs/manual.chm"));
    // A null from any of these would merely repeat the "null" row and hide that its own kind went
    // untested.
    ASSERT_NE(nullptr, noObject.get());
    ASSERT_NE(nullptr, block.get());
    ASSERT_NE(nullptr, text.get());
    ASSERT_NE(nullptr, uri.get());
    struct Row {
        const char* name;
        KIVO_HANDLE handle;
    };
    const Row rows[] = {
        {"null", nullptr},
        {"no object", noObject.get()},
        {"memory block", block.get()},
        {"string", text.get()},
        {"URI", uri.get()},
    };
    for (const Row& row : rows) {
        failToParse();
        EXPECT_EQ(0, KIVO_IHELP_ShowTopic(row.handle, L"intro")) << row.name;
        EXPECT_TRUE(hasNoLastError()) << row.name;
    }
}
