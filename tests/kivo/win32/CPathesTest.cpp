/*
 * Checks the conversion between Windows paths and URIs, along with the helpers for file names,
 * parent folders, existing files and environment variables. Most tests are tables whose rows run
 * through small wrappers that parse a URI, convert it and hand back plain wide text. Failures are
 * compared by their message, where an empty text stands for no error. Some tests touch the real
 * system: they create a temporary file or set an environment variable of the process, and remove
 * it again.
 */
#include "kivo/win32/CPathes.h"

#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IPathes.h"
#include "kivo/NativePath.h"

#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using kivo::CURI;
using kivo::IURI;
using kivo::P;
using kivo::String;
using kivo::win32::CPathes;
using kivotest::shown;
using kivotest::wideText;

namespace {

// A new object for each call, so no test depends on what an earlier call left in one.
P<CPathes> pathes() {
    return kivo::make<CPathes>();
}

P<IURI> uri(const wchar_t* text) {
    return CURI::create(String(text));
}

std::wstring nativeOf(const wchar_t* uriText, bool nonFileAsText = false) {
    return wideText(pathes()->uriToNativePath(uri(uriText).get(), nonFileAsText));
}

// The message of the CError that body raises; empty when it raises none.
template <class Body>
std::wstring errorOf(Body&& body) {
    // Catches only CError; any other exception passes through and fails the test. Since an empty
    // result means that nothing was raised, callers expecting success compare with an empty
    // string.
    try {
        body();
    } catch (const kivo::CError& error) {
        EXPECT_EQ(L"Error", wideText(error.getType()));
        return wideText(error.getMessage());
    }
    return std::wstring();
}

std::wstring longPathMessage(const std::wstring& path) {
    return L"Error: Windows path is longer than MAX_PATH and the limit cannot be circumvented (path='" +
           path + L"').";
}

// One native path, the URI it becomes (null: component absent) and the
// native path that URI's text converts back to.
struct Conversion {
    const wchar_t* native;
    const wchar_t* scheme;
    const wchar_t* host;
    const wchar_t* path;
    const wchar_t* uriText;
    const wchar_t* back;
};

// A bare server has no path in its URI and comes back with a closing backslash. The long prefix
// goes when the path is short, so "\\?\C:\x" returns as "C:\x". Only upper-case "UNC" after the
// prefix marks a server; the lower-case spelling is left as a relative path that starts with the
// folder "unc".
const Conversion kConversions[] = {
    {L"C:\\dir\\a b.txt", L"file", L"", L"/C:/dir/a b.txt", L"file:///C:/dir/a%20b.txt",
     L"C:\\dir\\a b.txt"},
    {L"d:", L"file", L"", L"/d:", L"file:///d:", L"d:"},
    {L"\\\\server\\share\\x", L"file", L"server", L"/share/x", L"file://server/share/x",
     L"\\\\server\\share\\x"},
    {L"\\\\server", L"file", L"server", nullptr, L"file://server", L"\\\\server\\"},
    {L"\\\\?\\C:\\x", L"file", L"", L"/C:/x", L"file:///C:/x", L"C:\\x"},
    {L"\\\\?\\UNC\\srv\\s", L"file", L"srv", L"/s", L"file://srv/s", L"\\\\srv\\s"},
    {L"\\\\?\\unc\\srv\\s", nullptr, nullptr, L"unc/srv/s", L"unc/srv/s", L"unc\\srv\\s"},
    // Without the long prefix "UNC" is an ordinary folder name.
    {L"UNC\\srv\\s", nullptr, nullptr, L"UNC/srv/s", L"UNC/srv/s", L"UNC\\srv\\s"},
    {L"dir\\f.txt", nullptr, nullptr, L"dir/f.txt", L"dir/f.txt", L"dir\\f.txt"},
    {L"C:/mixed\\slashes", L"file", L"", L"/C:/mixed/slashes", L"file:///C:/mixed/slashes",
     L"C:\\mixed\\slashes"},
    {L"", nullptr, nullptr, L"", L"", L""},
};

} // namespace

TEST(CPathes, ConvertsNativePathsAndFileUrisBothWays) {
    for (const Conversion& row : kConversions) {
        SCOPED_TRACE(testing::Message() << "native path " << testing::PrintToString(std::wstring(row.native)));
        P<IURI> made = pathes()->nativePathToUri(String(row.native));
        ASSERT_TRUE(made);
        EXPECT_EQ(shown(row.scheme), shown(made->getScheme()));
        EXPECT_EQ(shown(row.host), shown(made->getHost()));
        EXPECT_EQ(shown(row.path), shown(made->getPath()));
        EXPECT_EQ(row.uriText, wideText(made->toString()));
        EXPECT_EQ(row.back, wideText(pathes()->uriToNativePath(made.get(), false)));
        // Converts the expected text again after parsing it, beside the URI object built above.
        // That way a component set on the object but lost in its text would show.
        EXPECT_EQ(row.back, nativeOf(row.uriText));
    }
}

TEST(CPathes, GivesLongPathsThePrefixFrom240Characters) {
    // The lengths sit on both sides of the limit: "C:\" is 3 characters, so 3 + 236 = 239 and 3 +
    // 237 = 240. For the server path it is 6 + 234 = 240.
    std::wstring drive239 = L"C:\\" + std::wstring(236, L'a');
    std::wstring drive240 = L"C:\\" + std::wstring(237, L'a');
    std::wstring unc240 = L"\\\\srv\\" + std::wstring(234, L'u');
    ASSERT_EQ(239u, drive239.size());
    ASSERT_EQ(240u, drive240.size());
    ASSERT_EQ(240u, unc240.size());

    auto roundTrip = [](const std::wstring& native) {
        P<IURI> made = pathes()->nativePathToUri(String(native.c_str()));
        return wideText(pathes()->uriToNativePath(made.get(), false));
    };
    EXPECT_EQ(drive239, roundTrip(drive239));
    EXPECT_EQ(L"\\\\?\\" + drive240, roundTrip(drive240));
    // For a server path the prefix takes the place of the two leading backslashes, hence the
    // substr(2).
    EXPECT_EQ(L"\\\\?\\UNC\\" + unc240.substr(2), roundTrip(unc240));
    // The prefixed form reads back as the same URI.
    EXPECT_EQ(L"\\\\?\\" + drive240, roundTrip(L"\\\\?\\" + drive240));
}

TEST(CPathes, RefusesARelativeLongPathWithTheLongPathMessage) {
    // The long prefix works only with full paths, so a relative path of 240 characters cannot be
    // helped and must raise an error. One of 239 needs no prefix and passes.
    std::wstring relative(240, L'r');
    EXPECT_EQ(longPathMessage(relative),
              errorOf([&] { pathes()->uriToNativePath(uri(relative.c_str()).get(), false); }));
    EXPECT_EQ(std::wstring(), errorOf([&] {
                  pathes()->uriToNativePath(uri(std::wstring(239, L'r').c_str()).get(), false);
              }));

    // A "file" URI whose path is no drive and no UNC path, with its slashes turned.
    std::wstring rooted = L"file:///top/" + std::wstring(236, L'f');
    // The slash before "top" is dropped, which leaves 4 + 236 = 240 characters, just enough to
    // reach the limit.
    EXPECT_EQ(longPathMessage(L"top\\" + std::wstring(236, L'f')),
              errorOf([&] { pathes()->uriToNativePath(uri(rooted.c_str()).get(), false); }));
}

TEST(CPathes, RefusesAPathHoldingANulInsteadOfCuttingItShort) {
    // Windows functions stop at the first NUL, so the first row would name "evil.exe" although the
    // URI ends in ".txt". The rows cover a drive path, a server path and a relative path.
    const wchar_t* const uris[] = {
        L"file:///C:/dir/evil.exe%00.txt",
        L"file://srv/share%00/a.txt",
        L"dir/a%00b",
    };
    for (const wchar_t* text : uris) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        // The message quotes the URI with its %00 still escaped, so the text shows what was
        // refused.
        EXPECT_EQ(L"Error: a Windows path cannot hold a NUL character (uri='" + std::wstring(text) + L"').",
                  errorOf([&] { pathes()->uriToNativePath(uri(text).get(), false); }));
        // The question whether a file exists is answered with false here; the error of the
        // conversion does not come through.
        EXPECT_FALSE(pathes()->fileExists(uri(text).get()));
    }
    // The folder part is a real one: only the NUL keeps the child out.
    EXPECT_FALSE(pathes()->isChildOf(uri(L"file:///C:/dir/evil.exe%00.txt").get(), uri(L"file:///C:/dir/").get()));
    EXPECT_FALSE(pathes()->isChildOf(uri(L"file:///C:/dir/x").get(), uri(L"file:///C:/dir%00/").get()));
    String listed;
    // The length is given because the NUL would otherwise end the text after "a". The NUL counts
    // as an invalid character and is itself the one character listed.
    EXPECT_FALSE(pathes()->isValidFileName(String::fromWChar(L"a\0b", 3), listed));
    EXPECT_EQ(1, listed->getLength());
}

TEST(CPathes, NamesOtherSchemesByTheirTextOnlyWhenAsked) {
    EXPECT_EQ(L"wpd:///DCIM/a.jpg#device1", nativeOf(L"wpd:///DCIM/a.jpg#device1", true));
    // Without the flag a URI of another scheme gives an empty text, not an error, so callers have
    // to check for it.
    EXPECT_EQ(L"", nativeOf(L"wpd:///DCIM/a.jpg#device1", false));
    EXPECT_EQ(L"C:\\x", nativeOf(L"FILE:///C:/x"));
    // A URI with no content stays empty even when the text of other URIs is asked for.
    EXPECT_EQ(L"", wideText(pathes()->uriToNativePath(CURI::create().get(), true)));
}

TEST(CPathes, ListsEveryInvalidFileNameCharacterInOrder) {
    // The list is added to, never replaced: "x" before and a "|" found give "x, |", while a valid
    // name leaves "kept" as it was. Repeated characters are listed each time, so "**" gives "*,
    // *". A trailing dot or space is accepted.
    struct Case {
        const wchar_t* name;
        const wchar_t* listedBefore;
        bool valid;
        const wchar_t* listedAfter;
    };
    const Case cases[] = {
        {L"a:b?c", L"", false, L":, ?"},
        {L"plain name.txt", L"", true, L""},
        {L"\\/:*?\"<>|", L"", false, L"\\, /, :, *, ?, \", <, >, |"},
        {L"**", L"", false, L"*, *"},
        {L"a|b", L"x", false, L"x, |"},
        {L"ok", L"kept", true, L"kept"},
        {L"trailing dot. ", L"", true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        String listed(c.listedBefore);
        EXPECT_EQ(c.valid, pathes()->isValidFileName(String(c.name), listed));
        EXPECT_EQ(c.listedAfter, wideText(listed));
    }
}

TEST(CPathes, DecidesChildrenByWindowsPathsAndAuthorities) {
    struct Case {
        const wchar_t* child;
        const wchar_t* parent;
        bool isChild;
    };
    // A parent holds children only if it ends in a slash; without one it matches just the same
    // path. This keeps C:/AB/x out of C:/A/, since the slash has to match too. Query and fragment
    // do not count, and relative paths are never children. Dot segments are resolved first, so
    // C:/A/../Windows/x is outside C:/A/ and C:/B/../A/x is inside it. Folding unit by unit also
    // keeps the sharp s apart from "SS".
    const Case cases[] = {
        {L"file:///C:/A/b.txt", L"file:///c:/a/", true},
        {L"file:///C:/A/b.txt", L"file:///C:/A", false},
        {L"file:///C:/A/b.txt", L"wpd:///C:/A/", false},
        {L"file:///C:/A/", L"file:///C:/A/", true},
        {L"file:///C:/A/b.txt", L"file:///C:/A/b.txt", true},
        {L"file:///C:/A/b.txt?x=1#f", L"file:///C:/A/?y", true},
        {L"file:///C:/AB/x", L"file:///C:/A/", false},
        {L"file:///C:/A", L"file:///C:/A/", false},
        {L"dir/x", L"dir/", false},
        {L"file:///C:/A/x", L"dir/", false},
        // Dot segments, escapes and backslashes are read as Windows reads them.
        {L"file:///C:/A/../Windows/x", L"file:///C:/A/", false},
        {L"file:///C:/A/%2E%2E/Windows/x", L"file:///C:/A/", false},
        {L"file:///C:/A/..%5CWindows/x", L"file:///C:/A/", false},
        {L"file:///C:/A/sub%5C..%5C..%5Cx", L"file:///C:/A/", false},
        {L"file:///C:/B/../A/x", L"file:///C:/A/", true},
        {L"file:///C:/A/sub%5Cx", L"file:///C:/A/sub/", true},
        {L"file:///C:/%4D%79/x", L"file:///C:/my/", true},
        // The authority must agree: host without regard to case, absent as empty.
        {L"file://other/C:/A/x", L"file:///C:/A/", false},
        {L"file:///C:/A/x", L"file://other/C:/A/", false},
        {L"file://Server/share/x", L"file://server/share/", true},
        {L"file:/C:/A/x", L"file:///C:/A/", true},
        {L"ftp://u@h:21/a/b", L"ftp://u@h:2121/a/", false},
        {L"ftp://u@h:21/a/b", L"ftp://v@h:21/a/", false},
        // Names compare as NTFS compares them: upper-case folding, unit by unit.
        // KELVIN SIGN lower-cases to "k" but is another name than "K".
        {L"file:///C:/key/secret.txt", L"file:///C:/%E2%84%AAey/", false},
        {L"file:///C:/%E2%84%AAey/secret.txt", L"file:///C:/key/", false},
        {L"file:///C:/key/secret.txt", L"file:///C:/KEY/", true},
        {L"file:///C:/%C3%A9t%C3%A9/x", L"file:///C:/%C3%89T%C3%89/", true},
        {L"file:///C:/stra%C3%9Fe/x", L"file:///C:/STRASSE/", false},
        {L"file:///C:/A/b.txt", L"file:///C:/a/B.TXT", true},
        {L"file://%E2%84%AA/s/x", L"file://k/s/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.child) + L" in " + c.parent));
        EXPECT_EQ(c.isChild, pathes()->isChildOf(uri(c.child).get(), uri(c.parent).get()));
    }
}

TEST(CPathes, TellsExistingFilesFromFoldersAndOtherUris) {
    wchar_t folder[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    wchar_t file[MAX_PATH];
    // With 0 as its number the function creates the file as well as naming it, so the file exists
    // from here on.
    ASSERT_NE(0u, GetTempFileNameW(folder, L"kvp", 0, file));

    P<IURI> fileUri = pathes()->nativePathToUri(String(file));
    P<IURI> folderUri = pathes()->nativePathToUri(String(folder));
    EXPECT_TRUE(pathes()->fileExists(fileUri.get()));
    // The folder does exist, but only files count.
    EXPECT_FALSE(pathes()->fileExists(folderUri.get()));
    EXPECT_FALSE(pathes()->fileExists(uri(L"wpd:///DCIM/a.jpg#device1").get()));

    // Clears up the temporary file and at the same time sets up the last check, on the same URI.
    ASSERT_TRUE(DeleteFileW(file));
    EXPECT_FALSE(pathes()->fileExists(fileUri.get()));
}

TEST(CPathes, SeparatesPathsWithOneBackslash) {
    EXPECT_EQ(L"\\", wideText(pathes()->getPathSeparator()));
}

TEST(CPathes, ExpandsEnvironmentReferencesBeyondTheFirstBuffer) {
    // The variable belongs to the whole process, so the test takes it away at its end. A reference
    // to an unset variable stays in the text as written.
    ASSERT_TRUE(SetEnvironmentVariableW(L"KIVO_PATHES_TEST", L"value"));
    EXPECT_EQ(L"a value b %KIVO_PATHES_UNSET%",
              wideText(pathes()->expandEnvironmentStrings(String(L"a %KIVO_PATHES_TEST% b %KIVO_PATHES_UNSET%"))));

    // Beyond the first work buffer of 32000 characters, within the system's limit.
    std::wstring large(16100, L'v');
    ASSERT_TRUE(SetEnvironmentVariableW(L"KIVO_PATHES_TEST", large.c_str()));
    EXPECT_EQ(large + large,
              wideText(pathes()->expandEnvironmentStrings(String(L"%KIVO_PATHES_TEST%%KIVO_PATHES_TEST%"))));
    SetEnvironmentVariableW(L"KIVO_PATHES_TEST", nullptr);
}

TEST(CPathes, FailsToExpandBeyondTheSystemsLimitRatherThanCutTheText) {
    // Here two uses give 40000 characters, though the value alone is short enough to be set. The
    // result must be an error and not a shortened text.
    std::wstring large(20000, L'v');
    ASSERT_TRUE(SetEnvironmentVariableW(L"KIVO_PATHES_TEST", large.c_str()));
    EXPECT_EQ(L"error expanding environmental string", errorOf([] {
                  pathes()->expandEnvironmentStrings(String(L"%KIVO_PATHES_TEST%%KIVO_PATHES_TEST%"));
              }));
    SetEnvironmentVariableW(L"KIVO_PATHES_TEST", nullptr);
}

TEST(CPathes, UnexpandsSystemFoldersAndLeavesOtherPathsAlone) {
    String system = pathes()->expandEnvironmentStrings(String(L"%SystemRoot%\\system32\\x.dll"));
    // Makes sure the variable was really replaced; otherwise the checks below could pass on an
    // unchanged text.
    ASSERT_EQ(std::wstring::npos, wideText(system).find(L'%'));
    String unexpanded = pathes()->unexpandEnvironmentStrings(system);
    // Only the leading percent sign is checked, since the test leaves open which variable is
    // chosen. Expanding again must give the same path.
    EXPECT_EQ(0u, wideText(unexpanded).find(L'%'));
    EXPECT_EQ(wideText(system), wideText(pathes()->expandEnvironmentStrings(unexpanded)));

    // Nothing to replace is no failure: the path comes back as it is.
    EXPECT_EQ(L"Q:\\no\\variable", wideText(pathes()->unexpandEnvironmentStrings(String(L"Q:\\no\\variable"))));
}

TEST(CPathes, FailsToUnexpandAPathBeyondTheWorkBuffer) {
    // 3 + 32000 characters are more than the work buffer takes. This is an error, unlike a path in
    // which nothing can be replaced.
    std::wstring huge = L"Q:\\" + std::wstring(32000, L'h');
    EXPECT_EQ(L"error unexpanding environmental string",
              errorOf([&] { pathes()->unexpandEnvironmentStrings(String(huge.c_str())); }));
}

TEST(CPathes, GlobalConversionsAndFileErrorTextsUseTheRegistrysInstance) {
    // Called at both ends, so that the test starts from a cleaned-up factory and leaves one to the
    // next test.
    kivo::CGlobalObjFactory::getFactory().cleanup();
    P<IURI> made = kivo::nativePathToUri(String(L"\\\\srv\\share\\f.txt"));
    EXPECT_EQ(L"file://srv/share/f.txt", wideText(made->toString()));
    EXPECT_EQ(L"\\\\srv\\share\\f.txt", wideText(kivo::uriToNativePath(made.get(), false)));
    // For a "file" URI the flag makes no difference. For another scheme, below, it decides between
    // the URI's own text and an empty one.
    EXPECT_EQ(L"\\\\srv\\share\\f.txt", wideText(kivo::toNativePath(made.get(), true)));
    EXPECT_EQ(L"wpd:///x", wideText(kivo::toNativePath(uri(L"wpd:///x").get(), true)));
    EXPECT_EQ(L"", wideText(kivo::toNativePath(uri(L"wpd:///x").get(), false)));
    // A null URI is accepted and gives a null string, which is told apart from the empty text
    // above.
    EXPECT_TRUE(kivo::toNativePath(nullptr, true)->isNull());
    kivo::CGlobalObjFactory::getFactory().cleanup();
}
