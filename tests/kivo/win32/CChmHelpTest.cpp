/*
 * Checks what the help object made by CHelpManager hands to HtmlHelpW: the target text, the
 * command and the calling window. The fixture puts a recorder behind htmlHelpFunction() and takes
 * it away again; a test makes a help from a path or URI, shows a topic and reads the recorded
 * call. The calls are kept in one static list, so it is emptied for each test and before each
 * target is read. The last test leaves the system's function in place and checks that its calls
 * come back.
 */
#include "kivo/win32/CChmHelp.h"

#include "kivo/CURI.h"
#include "kivo/NativePath.h"
#include "kivo/win32/CHelpManager.h"
#include "kivo/win32/HtmlHelpFunction.h"

#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;

namespace {

struct HtmlHelpCall {
    HWND caller;
    std::wstring target;
    UINT command;
    DWORD_PTR data;
};

// The recorder is a plain function without an object to write to, so the list has to be reachable
// from anywhere.
std::vector<HtmlHelpCall>& recordedCalls() {
    static std::vector<HtmlHelpCall> calls;
    return calls;
}

HWND WINAPI recordHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
    // A wide string cannot be built from null, so a null file is recorded as a readable mark.
    recordedCalls().push_back({caller, file ? file : L"(null)", command, data});
    return nullptr;
}

// Every HtmlHelpW call of a test goes to the recorder instead of the viewer.
class CChmHelpTest : public ::testing::Test {
protected:
    // Saved in the initializer list, before the body replaces the function.
    CChmHelpTest() : m_saved(win32::htmlHelpFunction()) {
        recordedCalls().clear();
        win32::htmlHelpFunction() = &recordHtmlHelp;
    }
    // The system test at the end asserts that the real function is installed, so each test here
    // has to put it back.
    ~CChmHelpTest() override { win32::htmlHelpFunction() = m_saved; }

    // The manager is released on return, so the help must work without it.
    static P<IHelp> helpFor(const P<IURI>& uri) { return make<win32::CHelpManager>()->CreateHelp(uri.get()); }
    static P<IHelp> helpFor(const std::wstring& path) { return helpFor(toUri(String(path.c_str()))); }

    // The one target the topic reached HtmlHelpW with.
    static std::wstring targetShown(IHelp& help, const String& topic) {
        recordedCalls().clear();
        help.ShowTopic(topic);
        // Any other number of calls becomes a text such as "(0 calls)", which matches no expected
        // target and shows the count in the failure.
        if (recordedCalls().size() != 1)
            return L"(" + std::to_wstring(recordedCalls().size()) + L" calls)";
        return recordedCalls()[0].target;
    }

    static std::wstring shortPathOf(const std::wstring& path) {
        wchar_t buffer[MAX_PATH];
        // The length is 0 when the file does not exist, which gives an empty string. The path must
        // fit the buffer, because for a longer one the call returns the size needed and not the
        // length written.
        DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
        return std::wstring(buffer, length);
    }

    ScratchFolder folder;

private:
    win32::HtmlHelpFunction m_saved;
};

struct TopicCase {
    // The difference matters: null gives no page at all, while an empty topic gives "::/.htm".
    const wchar_t* topic; // null for the null string
    const wchar_t* afterPath;
};

// "." and "/" become "_" everywhere, also after the anchor, before ".htm" goes
// in front of the first "#".
const TopicCase kTopics[] = {
    {nullptr, L""},
    {L"", L"::/.htm"},
    {L"intro", L"::/intro.htm"},
    {L"ch1/setup#step2", L"::/ch1_setup.htm#step2"},
    {L"page.htm", L"::/page_htm.htm"},
    {L"#top", L"::/.htm#top"},
    {L"a#b#c", L"::/a.htm#b#c"},
    {L"ch1#sec.2/x", L"::/ch1.htm#sec_2_x"},
    {L"guide/", L"::/guide_.htm"},
};

String topicOf(const TopicCase& row) {
    return row.topic ? String::fromWChar(row.topic) : String(nullptr);
}

std::wstring nameOf(const TopicCase& row) {
    return row.topic ? L"\"" + std::wstring(row.topic) + L"\"" : L"null";
}

} // namespace

TEST_F(CChmHelpTest, TopicsBecomePagesAfterTheFilesShortPath) {
    // The file is empty but must exist, since Windows finds a short path only for existing files.
    std::wstring path = folder.write(L"manual.chm", {});
    std::wstring shortPath = shortPathOf(path);
    ASSERT_FALSE(shortPath.empty());
    P<IHelp> help = helpFor(path);
    ASSERT_TRUE(help);
    for (const TopicCase& row : kTopics)
        EXPECT_EQ(shortPath + row.afterPath, targetShown(*help, topicOf(row))) << nameOf(row);
}

TEST_F(CChmHelpTest, AMissingFileLeavesThePageAlone) {
    // Only the name is formed and no file is written, so there is no short path and the target
    // starts with the page.
    P<IHelp> help = helpFor(folder.file(L"missing.chm"));
    ASSERT_TRUE(help);
    for (const TopicCase& row : kTopics)
        EXPECT_EQ(row.afterPath, targetShown(*help, topicOf(row))) << nameOf(row);
}

TEST_F(CChmHelpTest, AURIOfAnotherSchemeHasNoPath) {
    P<IHelp> help = helpFor(CURI::create(String(L"http://example.com/help/manual.chm")));
    ASSERT_TRUE(help);
    EXPECT_EQ(L"::/intro.htm", targetShown(*help, String(L"intro")));
}

TEST_F(CChmHelpTest, ViewerIsAskedForTheTopicOnBehalfOfTheDesktop) {
    P<IHelp> help = helpFor(folder.write(L"manual.chm", {}));
    help->ShowTopic(String(L"intro"));
    ASSERT_EQ(1u, recordedCalls().size());
    EXPECT_EQ(GetDesktopWindow(), recordedCalls()[0].caller);
    EXPECT_EQ(0u, recordedCalls()[0].command); // HH_DISPLAY_TOPIC
    EXPECT_EQ(0u, recordedCalls()[0].data);
}

TEST_F(CChmHelpTest, LongNamesWithSpacesReachTheViewerInShortForm) {
    std::wstring subfolder = folder.file(L"Long Folder Name With Spaces");
    // The folder has to exist before a file can be written into it.
    ASSERT_TRUE(CreateDirectoryW(subfolder.c_str(), nullptr));
    std::wstring path = folder.write(L"Long Folder Name With Spaces\\User Manual Of The Program.chm", {});
    P<IHelp> help = helpFor(path);
    ASSERT_TRUE(help);

    std::wstring target = targetShown(*help, String(L"intro"));
    const std::wstring page = L"::/intro.htm";
    // Stops the test before the subtractions below, which would wrap around if the target were
    // shorter than the page.
    ASSERT_GT(target.size(), page.size());
    ASSERT_EQ(page, target.substr(target.size() - page.size()));
    std::wstring shortPath = target.substr(0, target.size() - page.size());
    // The long path has spaces in both folder and file name, so a target without any must have
    // been converted.
    EXPECT_EQ(std::wstring::npos, shortPath.find(L' ')) << shortPath;
    // The short form names the same file.
    wchar_t longPath[MAX_PATH];
    // Expands the short path again to compare it with the original, ignoring case as Windows file
    // names do.
    DWORD length = GetLongPathNameW(shortPath.c_str(), longPath, MAX_PATH);
    EXPECT_EQ(0, _wcsicmp(path.c_str(), std::wstring(longPath, length).c_str())) << shortPath;
}

// Wine's control is real but shows nothing without a display: the call must
// come back, for a file that is no compiled help file and for a missing one.
TEST(CChmHelpSystemTest, SystemViewerReturnsForFilesItCannotShow) {
    // Makes sure that no recorder is left installed, as the calls below would then never reach the
    // viewer.
    ASSERT_EQ(&win32::systemHtmlHelp, win32::htmlHelpFunction());
    ScratchFolder folder;
    const std::wstring paths[] = {folder.write(L"empty.chm", {}), folder.file(L"missing.chm")};
    for (const std::wstring& path : paths) {
        P<IHelp> help = make<win32::CHelpManager>()->CreateHelp(toUri(String(path.c_str())).get());
        ASSERT_TRUE(help);
        help->ShowTopic(String(L"intro"));
        // The null topic takes the path without a page, so the viewer gets the bare file or, for
        // the missing one, an empty target.
        help->ShowTopic(String(nullptr));
    }
    // The control was found and loaded, so the calls reached Wine's viewer.
    EXPECT_NE(nullptr, GetModuleHandleW(L"hhctrl.ocx"));
}
