/*
 * Checks the exports that split a URI into parts, convert between native paths and URI text, and
 * test whether a file lies below a folder. Each returned text goes through takeText, which answers
 * kNullText for a null result, so one comparison tells null from empty. The last error is state
 * shared by the exports: a call that succeeds clears what a failed one left, while reading its
 * message or type leaves it in place. A check of the last error therefore speaks for the export
 * called just before it.
 */
#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo::test;

namespace {

typedef wchar_t*(KIVO_CALL* TextExport)(const wchar_t*);
typedef KIVO_BOOL(KIVO_CALL* BoolExport)(const wchar_t*);

// An empty text and a null result are different answers to a host, so each row states both
// expectations apart.
struct TextRow {
    const char* name;
    TextExport call;
    const wchar_t* ofNull;   // nullptr: a null result
    const wchar_t* ofEmpty;
};

struct BoolRow {
    const char* name;
    BoolExport call;
};

// Two rows break the pattern: GetScheme answers an empty text even for null, and NativePathToUri
// answers null even for an empty text.
const TextRow kTextExports[] = {
    {"GetFileExtension", KIVO_GetFileExtension, nullptr, L""},
    {"GetFilename", KIVO_GetFilename, nullptr, L""},
    {"GetParentFolder", KIVO_GetParentFolder, nullptr, L""},
    {"GetParentFolderUri", KIVO_GetParentFolderUri, nullptr, L""},
    {"GetScheme", KIVO_GetScheme, L"", L""},
    {"NativePathToUri", KIVO_NativePathToUri, nullptr, nullptr},
    {"UriToNativePath", KIVO_UriToNativePath, nullptr, L""},
};

// No expected values are needed here, as null and empty texts both answer 0.
const BoolRow kBoolExports[] = {
    {"HasFileExtension", KIVO_HasFileExtension},
    {"HasFilename", KIVO_HasFilename},
    {"HasParentFolder", KIVO_HasParentFolder},
};

// Maps a null expectation to the marker takeText gives for a null result; building a std::wstring
// from a null pointer would be undefined.
std::wstring expected(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring(kNullText);
}

std::wstring longPathMessage(const std::wstring& path) {
    return L"Error: Windows path is longer than MAX_PATH and the limit cannot be circumvented (path='" +
           path + L"').";
}

} // namespace

TEST(PathExports, AnswerNullAndEmptyTextsWithoutALastError) {
    for (const TextRow& row : kTextExports) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(expected(row.ofNull), takeText(row.call(nullptr)));
        EXPECT_TRUE(hasNoLastError());
        EXPECT_EQ(expected(row.ofEmpty), takeText(row.call(L"")));
        EXPECT_TRUE(hasNoLastError());
    }
    for (const BoolRow& row : kBoolExports) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(0, row.call(nullptr));
        EXPECT_EQ(0, row.call(L""));
        EXPECT_TRUE(hasNoLastError());
    }
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(nullptr, nullptr));
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(L"", L""));
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(L"file:///C:/A/b.txt", nullptr));
    EXPECT_TRUE(hasNoLastError());
}

TEST(PathExports, ReadThePartsOfAFileUri) {
    const wchar_t* file = L"file:///C:/dir/a.txt";
    EXPECT_EQ(L".txt", takeText(KIVO_GetFileExtension(file)));
    EXPECT_EQ(L"a.txt", takeText(KIVO_GetFilename(file)));
    EXPECT_EQ(L"C:\\dir\\", takeText(KIVO_GetParentFolder(file)));
    EXPECT_EQ(L"file:///C:/dir/", takeText(KIVO_GetParentFolderUri(file)));
    EXPECT_EQ(L"file", takeText(KIVO_GetScheme(file)));
    EXPECT_EQ(1, KIVO_HasFileExtension(file));
    EXPECT_EQ(1, KIVO_HasFilename(file));
    EXPECT_EQ(1, KIVO_HasParentFolder(file));
    EXPECT_TRUE(hasNoLastError());
}

TEST(PathExports, AnswerACopyOfTheInputForAPartThatIsMissing) {
    // A folder URI ends in a slash and so has neither file name nor extension. The answer is then
    // the whole input, which a host can tell from a real part only by asking the matching Has
    // export.
    EXPECT_EQ(L"file:///C:/dir/", takeText(KIVO_GetFileExtension(L"file:///C:/dir/")));
    EXPECT_EQ(L"file:///C:/dir/", takeText(KIVO_GetFilename(L"file:///C:/dir/")));
    EXPECT_EQ(L"a.txt", takeText(KIVO_GetParentFolder(L"a.txt")));
    EXPECT_EQ(L"a.txt", takeText(KIVO_GetParentFolderUri(L"a.txt")));
    // The scheme is the exception: a missing one gives an empty text, not the input.
    EXPECT_EQ(L"", takeText(KIVO_GetScheme(L"dir/a.txt")));
    EXPECT_EQ(0, KIVO_HasParentFolder(L"a.txt"));
    // The parent of a URI of another scheme has no native path.
    EXPECT_EQ(L"", takeText(KIVO_GetParentFolder(L"wpd:///DCIM/a.jpg")));
    EXPECT_TRUE(hasNoLastError());
}

TEST(PathExports, ConvertBetweenNativePathsAndUriText) {
    EXPECT_EQ(L"file:///C:/x", takeText(KIVO_NativePathToUri(L"C:\\x")));
    // The long-path prefix is dropped, the server becomes the URI's host and the space is escaped.
    EXPECT_EQ(L"file://srv/share/a%20b", takeText(KIVO_NativePathToUri(L"\\\\?\\UNC\\srv\\share\\a b")));
    EXPECT_EQ(L"C:\\dir\\a b.txt", takeText(KIVO_UriToNativePath(L"file:///C:/dir/a%20b.txt")));
    EXPECT_EQ(L"dir\\f.txt", takeText(KIVO_UriToNativePath(L"dir/f.txt")));
    EXPECT_EQ(L"", takeText(KIVO_UriToNativePath(L"wpd:///DCIM/a.jpg#device1")));
    EXPECT_TRUE(hasNoLastError());
}

TEST(PathExports, TellChildrenOfAFolder) {
    EXPECT_EQ(1, KIVO_IPATHES_IsChildOf(L"file:///C:/A/b.txt", L"file:///C:/A/"));
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(L"file:///C:/A/", L"file:///C:/A/b.txt"));
    // The dots are resolved before the comparison: this names C:/Windows/x, though the text itself
    // begins with the folder's.
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(L"file:///C:/A/../Windows/x", L"file:///C:/A/"));
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(L"file://other/C:/A/x", L"file:///C:/A/"));
    EXPECT_TRUE(hasNoLastError());
}

// A host that checks the extension and then opens the native path must never
// open another file than the one the extension belongs to.
TEST(PathExports, NativePathOfAUriHoldingANulFailsInsteadOfNamingAnotherFile) {
    // Unescaped, %00 is a NUL, which ends a C string: Windows would open evil.exe while the
    // extension read from the URI is .txt.
    const wchar_t* evil = L"file:///C:/dir/evil.exe%00.txt";
    EXPECT_EQ(L".txt", takeText(KIVO_GetFileExtension(evil)));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(kNullText, takeText(KIVO_UriToNativePath(evil)));
    EXPECT_EQ(L"Error: a Windows path cannot hold a NUL character (uri='" + std::wstring(evil) + L"').",
              takeText(KIVO_GetLastErrorMessage()));
    EXPECT_EQ(L"Error", takeText(KIVO_GetLastErrorType()));

    const wchar_t* inFolder = L"file:///C:/d%00ir/a.txt";
    // On failure this export answers its input, so the last error alone shows that something went
    // wrong.
    EXPECT_EQ(inFolder, takeText(KIVO_GetParentFolder(inFolder)));
    EXPECT_EQ(L"Error", takeText(KIVO_GetLastErrorType()));
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(evil, L"file:///C:/dir/"));
    EXPECT_TRUE(hasNoLastError());
}

TEST(PathExports, ChildTestFoldsCaseAsWindowsDoes) {
    // U+212A, the Kelvin sign, folds to "k" under Unicode's rules but not in Windows file names,
    // so these are two different folders.
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(L"file:///C:/key/secret.txt", L"file:///C:/\u212Aey/"));
    EXPECT_EQ(1, KIVO_IPATHES_IsChildOf(L"file:///C:/key/secret.txt", L"file:///c:/KEY/"));
}

TEST(PathExports, LongPathWithoutDriveOrServerFailsWithNullAndTheLongPathMessage) {
    std::wstring folder(240, L'a');
    EXPECT_EQ(kNullText, takeText(KIVO_UriToNativePath((L"file:///" + folder).c_str())));
    EXPECT_EQ(longPathMessage(folder), takeText(KIVO_GetLastErrorMessage()));
    EXPECT_EQ(L"Error", takeText(KIVO_GetLastErrorType()));

    // A drive path of that length takes the prefix instead.
    std::wstring drive = L"C:/" + std::wstring(237, L'd');
    EXPECT_EQ(L"\\\\?\\C:\\" + std::wstring(237, L'd'),
              takeText(KIVO_UriToNativePath((L"file:///" + drive).c_str())));
    EXPECT_TRUE(hasNoLastError());
}

TEST(PathExports, FailuresGiveTheRowsFailureResultAndTheLastError) {
    // "port" is no number, so parsing fails. The failure result differs by export: the input for
    // the part getters, an empty text for the scheme, null for the native path and 0 for the
    // yes-or-no exports.
    const wchar_t* badPort = L"file://host:port/a.txt";
    EXPECT_EQ(badPort, takeText(KIVO_GetFileExtension(badPort)));
    EXPECT_EQ(L"Parse error", takeText(KIVO_GetLastErrorType()));
    EXPECT_EQ(badPort, takeText(KIVO_GetFilename(badPort)));
    EXPECT_EQ(badPort, takeText(KIVO_GetParentFolder(badPort)));
    EXPECT_EQ(badPort, takeText(KIVO_GetParentFolderUri(badPort)));
    EXPECT_EQ(L"", takeText(KIVO_GetScheme(badPort)));
    EXPECT_EQ(L"Parse error", takeText(KIVO_GetLastErrorType()));
    EXPECT_EQ(kNullText, takeText(KIVO_UriToNativePath(badPort)));
    EXPECT_EQ(0, KIVO_HasFilename(badPort));
    EXPECT_EQ(0, KIVO_IPATHES_IsChildOf(badPort, L"file:///"));
    EXPECT_EQ(L"Parse error", takeText(KIVO_GetLastErrorType()));

    // The next call clears it.
    EXPECT_EQ(L"a.txt", takeText(KIVO_GetFilename(L"file:///C:/a.txt")));
    EXPECT_TRUE(hasNoLastError());
}
