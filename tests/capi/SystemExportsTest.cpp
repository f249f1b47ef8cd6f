// The system, system-information and time exports as a host sees them
// through kivo.dll. Folders are checked against what Windows itself reports
// in the same process; nothing here opens an item with its program.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// Expected URIs come from the library's own conversion, so they are escaped the same way as the
// answers they are compared with.
std::wstring uriOf(const std::wstring& path) {
    return takeText(KIVO_NativePathToUri(path.c_str()));
}

// The trailing backslash becomes the trailing slash that marks a URI as a folder. The path must
// not be empty, since back() needs a character to read.
std::wstring folderUriOf(std::wstring path) {
    if (path.back() != L'\\')
        path += L'\\';
    return uriOf(path);
}

// Windows gives these paths without a trailing backslash; folderUriOf adds it.
std::wstring windowsFolder(int csidl) {
    wchar_t path[MAX_PATH] = {0};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path)))
        return L"";
    return path;
}

// Asks Windows directly, so that an export's answer is not checked by another export. True for
// files and folders alike.
bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An ASSERT here returns from this helper only, and the calling test goes on. The handle is opened
// without sharing, so it has to be closed before an export can open the file.
void writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

class SystemExports : public ::testing::Test {
protected:
    // Runs before the fixture is destroyed, so the library is cleaned up while the scratch folder
    // still exists.
    void TearDown() override { KIVO_CleanupGlobalInstances(); }

    std::wstring file(const wchar_t* name) { return folder.path() + L"\\" + name; }
    std::wstring fileUri(const wchar_t* name) { return uriOf(file(name)); }

    // Googletest builds a new fixture object for each test, so no test sees the files of another.
    ScratchFolder folder;
};

// What the null-text rows answer: the failure result with an empty last error.
TEST_F(SystemExports, NullRequiredTextsFailQuietly) {
    const std::wstring some = fileUri(L"a.txt");
    const wchar_t* uri = some.c_str();
    // Each row makes its call and says whether the result was the failure result. Exports without
    // a result just return true, and the check of the last error after the call does the work. The
    // lambdas hold uri by reference, which points into some, so both must outlive the loop.
    const std::vector<std::pair<const char*, std::function<bool()>>> rows = {
        {"DeleteFile", [] { return KIVO_ISYSTEM_DeleteFile(nullptr) == 0; }},
        {"DeleteFileToRecycleBin", [] { return KIVO_ISYSTEM_DeleteFileToRecycleBin(nullptr) == 0; }},
        {"DeleteNonEmptyFolder", [] { return KIVO_ISYSTEM_DeleteNonEmptyFolder(nullptr) == 0; }},
        {"FileExists", [] { return KIVO_ISYSTEM_FileExists(nullptr) == 0; }},
        {"FolderExists", [] { return KIVO_ISYSTEM_FolderExists(nullptr) == 0; }},
        {"getFileSize", [] { return KIVO_ISYSTEM_getFileSize(nullptr) == 0; }},
        {"FixInvalidCharsInFilename name",
         [] { return Text(KIVO_ISYSTEM_FixInvalidCharsInFilename(nullptr, L"_")).isNull(); }},
        {"FixInvalidCharsInFilename replacement",
         [] { return Text(KIVO_ISYSTEM_FixInvalidCharsInFilename(L"a<b", nullptr)).isNull(); }},
        {"FixInvalidCharsInPath path", [] { return Text(KIVO_ISYSTEM_FixInvalidCharsInPath(nullptr, L"_", 1)).isNull(); }},
        {"FixInvalidCharsInPath replacement",
         [] { return Text(KIVO_ISYSTEM_FixInvalidCharsInPath(L"a<b", nullptr, 1)).isNull(); }},
        {"convertUri uri",
         [&] { return Text(KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(nullptr, uri, uri)).isNull(); }},
        {"convertUri source",
         [&] { return Text(KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(uri, nullptr, uri)).isNull(); }},
        {"convertUri destination",
         [&] { return Text(KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(uri, uri, nullptr)).isNull(); }},
        {"createFolderWithUniqueName folder",
         [] { return Text(KIVO_ISYSTEM_createFolderWithUniqueName(nullptr, L"p", L"s")).isNull(); }},
        {"createFolderWithUniqueName prefix",
         [&] { return Text(KIVO_ISYSTEM_createFolderWithUniqueName(uri, nullptr, L"s")).isNull(); }},
        {"createFolderWithUniqueName suffix",
         [&] { return Text(KIVO_ISYSTEM_createFolderWithUniqueName(uri, L"p", nullptr)).isNull(); }},
        {"CopyFile", [&] { KIVO_ISYSTEM_CopyFile(nullptr, uri, 1, nullptr); KIVO_ISYSTEM_CopyFile(uri, nullptr, 1, nullptr); return true; }},
        {"MoveFile", [&] { KIVO_ISYSTEM_MoveFile(nullptr, uri, 1); KIVO_ISYSTEM_MoveFile(uri, nullptr, 1); return true; }},
        {"MoveFileWithProgress",
         [&] { KIVO_ISYSTEM_MoveFileWithProgress(uri, nullptr, 1, nullptr); return true; }},
        {"CreateFolder", [] { KIVO_ISYSTEM_CreateFolder(nullptr, 1); return true; }},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(row.second()) << row.first;
        EXPECT_TRUE(hasNoLastError()) << row.first;
    }
    // Nothing was created on the way.
    EXPECT_FALSE(exists(file(L"a.txt")));
}

TEST_F(SystemExports, FailuresBecomeTheLastError) {
    const std::wstring missing = fileUri(L"missing.txt");
    // An empty file also has size 0, so only the last error tells a host that the size could not
    // be read.
    EXPECT_EQ(0u, KIVO_ISYSTEM_getFileSize(missing.c_str()));
    EXPECT_FALSE(hasNoLastError());
    // A missing file is a plain answer here and no failure; the call also clears the error left by
    // getFileSize.
    EXPECT_EQ(0, KIVO_ISYSTEM_FileExists(missing.c_str()));
    EXPECT_TRUE(hasNoLastError());

    // A void export tells its failure through the last error alone.
    KIVO_ISYSTEM_CopyFile(missing.c_str(), fileUri(L"copy.txt").c_str(), 1, nullptr);
    EXPECT_FALSE(hasNoLastError());
    KIVO_ISYSTEM_MoveFile(missing.c_str(), fileUri(L"moved.txt").c_str(), 1);
    EXPECT_FALSE(hasNoLastError());
    // The failed copy left no empty target behind.
    EXPECT_EQ(0, KIVO_ISYSTEM_FileExists(fileUri(L"copy.txt").c_str()));
}

// The callback takes no context argument, so its reports and its answer have to live in globals. A
// test must clear the reports before a transfer, or it counts those of an earlier one.
std::vector<std::pair<KIVO_UINT64, KIVO_UINT64>> g_reports;
// 1 lets a transfer go on and 0 asks it to stop. It has to be back at 1 after a test that changes
// it.
unsigned char g_answer = 1;

// The calling convention is part of the callback's type, so KIVO_CALL has to stay for the exports
// to accept this function.
unsigned char KIVO_CALL recordProgress(KIVO_UINT64 done, KIVO_UINT64 total) {
    g_reports.emplace_back(done, total);
    return g_answer;
}

TEST_F(SystemExports, CopiesAndMovesWithProgress) {
    writeFile(file(L"a.txt"), std::string(1000, 'x'));
    const std::wstring source = fileUri(L"a.txt");
    const std::wstring copy = fileUri(L"b.txt");
    const std::wstring moved = fileUri(L"c.txt");

    g_reports.clear();
    g_answer = 1;
    KIVO_ISYSTEM_CopyFile(source.c_str(), copy.c_str(), 0, recordProgress);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(1000u, KIVO_ISYSTEM_getFileSize(copy.c_str()));
    // Wine's CopyFileExW reports no progress; Windows ends with the whole size.
    if (!g_reports.empty()) {
        EXPECT_EQ(1000u, g_reports.back().first);
        EXPECT_EQ(1000u, g_reports.back().second);
    }

    // Without overwrite an existing target is kept and the copy fails.
    KIVO_ISYSTEM_CopyFile(source.c_str(), copy.c_str(), 0, nullptr);
    EXPECT_FALSE(hasNoLastError());

    // Where the copy reported progress its pairs are still in the list, and the count of exactly
    // two below would fail.
    g_reports.clear();
    KIVO_ISYSTEM_MoveFileWithProgress(copy.c_str(), moved.c_str(), 0, recordProgress);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(0, KIVO_ISYSTEM_FileExists(copy.c_str()));
    EXPECT_EQ(1, KIVO_ISYSTEM_FileExists(moved.c_str()));
    // A move between file URIs reports once at the start and once at the end. The ASSERT guards
    // the two indexed reads that follow.
    ASSERT_EQ(2u, g_reports.size());
    EXPECT_EQ(0u, g_reports[0].first);
    EXPECT_EQ(1000u, g_reports[1].first);

    KIVO_ISYSTEM_MoveFile(moved.c_str(), copy.c_str(), 0);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(1, KIVO_ISYSTEM_FileExists(copy.c_str()));
}

// Runs transfer with a callback that answers 0 to every report.
template <class Transfer>
void answeringZero(Transfer transfer) {
    // Clears the old reports first, and sets the answer back afterwards so that later transfers
    // are not stopped.
    g_reports.clear();
    g_answer = 0;
    transfer();
    g_answer = 1;
}

TEST_F(SystemExports, ACallbackAnsweringZeroStopsTheCopyWithoutAnError) {
    writeFile(file(L"a.txt"), std::string(1000, 'x'));
    answeringZero(
        [&] { KIVO_ISYSTEM_CopyFile(fileUri(L"a.txt").c_str(), fileUri(L"b.txt").c_str(), 0, recordProgress); });
    // A stop the host asked for is not a failure, so a host cannot learn of it from the last
    // error.
    EXPECT_TRUE(hasNoLastError());
    // Where Windows reports progress the first answer stops the copy; Wine's
    // copies report none and so run to the end.
    if (!g_reports.empty()) {
        // One report is enough: the first 0 ends the copy, and no partly written target stays
        // behind.
        EXPECT_EQ(1u, g_reports.size());
        EXPECT_EQ(0, KIVO_ISYSTEM_FileExists(fileUri(L"b.txt").c_str()));
    }
}

// Between two "file" URIs the move is one step: the answers are not read.
TEST_F(SystemExports, AMoveBetweenFileURIsIgnoresTheCallbacksAnswers) {
    writeFile(file(L"a.txt"), std::string(1000, 'x'));
    answeringZero([&] {
        KIVO_ISYSTEM_MoveFileWithProgress(fileUri(L"a.txt").c_str(), fileUri(L"b.txt").c_str(), 0, recordProgress);
    });
    EXPECT_TRUE(hasNoLastError());
    EXPECT_FALSE(exists(file(L"a.txt")));
    EXPECT_EQ(1000u, KIVO_ISYSTEM_getFileSize(fileUri(L"b.txt").c_str()));
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_EQ((std::vector<std::pair<KIVO_UINT64, KIVO_UINT64>>{{0, 1000}, {1000, 1000}}), g_reports);
}

TEST_F(SystemExports, FoldersAndDeletes) {
    // Neither "one" nor "two" exists yet, so one call has to create both levels.
    const std::wstring sub = folderUriOf(file(L"one\\two"));
    KIVO_ISYSTEM_CreateFolder(sub.c_str(), 1);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(1, KIVO_ISYSTEM_FolderExists(sub.c_str()));
    // The second argument decides what an existing folder means: with 0 the call succeeds quietly,
    // with 1 it fails.
    KIVO_ISYSTEM_CreateFolder(sub.c_str(), 0);
    EXPECT_TRUE(hasNoLastError());
    KIVO_ISYSTEM_CreateFolder(sub.c_str(), 1);
    EXPECT_FALSE(hasNoLastError());

    writeFile(file(L"one\\two\\f.txt"), "abc");
    writeFile(file(L"g.txt"), "abc");
    writeFile(file(L"h.txt"), "abc");
    EXPECT_EQ(1, KIVO_ISYSTEM_DeleteFile(fileUri(L"g.txt").c_str()));
    EXPECT_FALSE(exists(file(L"g.txt")));
    EXPECT_EQ(1, KIVO_ISYSTEM_DeleteFileToRecycleBin(fileUri(L"h.txt").c_str()));
    EXPECT_FALSE(exists(file(L"h.txt")));
    // "one" still holds "two" with f.txt in it, so the delete has to go through the whole tree.
    EXPECT_EQ(1, KIVO_ISYSTEM_DeleteNonEmptyFolder(folderUriOf(file(L"one")).c_str()));
    EXPECT_FALSE(exists(file(L"one")));

    // An empty prefix is a prefix; the unique part is eight hexadecimal digits.
    const std::wstring base = folderUriOf(folder.path());
    std::wstring unique = takeText(KIVO_ISYSTEM_createFolderWithUniqueName(base.c_str(), L"", L".d"));
    ASSERT_NE(kNullText, unique);
    EXPECT_EQ(1, KIVO_ISYSTEM_FolderExists(unique.c_str())) << unique;
    // Eight digits, two characters for ".d" and one for the slash that ends a folder URI.
    EXPECT_EQ(base.size() + 8 + 2 + 1, unique.size()) << unique;
}

TEST_F(SystemExports, TemporaryFiles) {
    // Empty texts are handed on as null ones, like null texts.
    std::wstring plain = takeText(KIVO_ISYSTEM_CreateTempFile(L"", L""));
    std::wstring none = takeText(KIVO_ISYSTEM_CreateTempFile(nullptr, nullptr));
    std::wstring named = takeText(KIVO_ISYSTEM_CreateTempFile(L"kivo", L".tmp"));
    std::wstring tempFolder = takeText(KIVO_ISYSTEM_CreateTempFolder(L"kivo", nullptr));
    for (const std::wstring* uri : {&plain, &none, &named})
        EXPECT_EQ(1, KIVO_ISYSTEM_FileExists(uri->c_str())) << *uri;
    EXPECT_EQ(1, KIVO_ISYSTEM_FolderExists(tempFolder.c_str())) << tempFolder;
    const std::wstring plainName = takeText(KIVO_GetFilename(plain.c_str()));
    const std::wstring noneName = takeText(KIVO_GetFilename(none.c_str()));
    // Without a prefix or suffix the name is just the eight-character unique part.
    EXPECT_EQ(8u, plainName.size()) << plainName;
    EXPECT_EQ(8u, noneName.size()) << noneName;
    EXPECT_EQ(0u, takeText(KIVO_GetFilename(named.c_str())).find(L"kivo"));

    KIVO_ISYSTEM_DeleteAllCreatedTempFiles();
    EXPECT_TRUE(hasNoLastError());
    for (const std::wstring* uri : {&plain, &none, &named})
        EXPECT_EQ(0, KIVO_ISYSTEM_FileExists(uri->c_str())) << *uri;
    // Folders are not remembered.
    EXPECT_EQ(1, KIVO_ISYSTEM_FolderExists(tempFolder.c_str()));
    // DeleteAllCreatedTempFiles left this folder alone, so the test has to remove it itself.
    EXPECT_EQ(1, KIVO_ISYSTEM_DeleteNonEmptyFolder(tempFolder.c_str()));
}

// The native paths of the items in folder whose names begin with stem.
std::vector<std::wstring> itemsStartingWith(const std::wstring& folder, const std::wstring& stem) {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW entry;
    // No match gives INVALID_HANDLE_VALUE, which is the result the tests hope for; there is then
    // no search to close.
    HANDLE search = FindFirstFileW((folder + L"\\" + stem + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    // FindFirstFileW has already filled entry with the first match, so it is stored before the
    // next one is fetched.
    do
        found.push_back(folder + L"\\" + entry.cFileName);
    while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

// A prefix or suffix that would make the name leave its folder, or that
// Windows refuses in a name, is refused by all three exports before anything
// is made; the stem "kivo55" marks what the refused calls would have made.
TEST_F(SystemExports, UniqueNamePartsThatLeaveTheFolderOrThatWindowsRefusesAreRefused) {
    // The folder does not exist yet. An attempt to create something in a missing folder fails with
    // the type FileNotFoundError, as a later test shows, so the "Object error" expected here
    // proves that the names were refused before any attempt.
    const std::wstring base = folderUriOf(file(L"sub"));
    // The last field is the parameter to blame: the error message has to end with ": " and this
    // name.
    struct Part {
        const wchar_t* prefix;
        const wchar_t* suffix;
        const wchar_t* argument;
    } refused[] = {
        {L"..\\..\\..\\kivo55", L"", L"prefix"},
        {L"../../kivo55", L"", L"prefix"},
        {L"kivo55\\", L"", L"prefix"},
        {L"..", L"", L"prefix"},
        {L"kivo55", L"..", L"suffix"},
        {L"kivo55", L"/x", L"suffix"},
        {L"kivo55", L"\\x", L"suffix"},
        {L"kivo55:stream", L"", L"prefix"},
        {L"kivo55", L".txt:stream", L"suffix"},
        {L"kivo55<", L"", L"prefix"},
        {L"kivo55>", L"", L"prefix"},
        {L"kivo55\"", L"", L"prefix"},
        {L"kivo55|", L"", L"prefix"},
        {L"kivo55?", L"", L"prefix"},
        {L"kivo55*", L"", L"prefix"},
        {L"kivo55\t", L"", L"prefix"},
        {L"kivo55", L"\x01", L"suffix"},
    };
    // A std::function lets the export that needs a parent folder, bound here to base, share one
    // signature with the two that take only a prefix and a suffix.
    struct Export {
        const char* name;
        std::function<wchar_t*(const wchar_t*, const wchar_t*)> call;
    } exports[] = {
        {"CreateTempFile", [](const wchar_t* p, const wchar_t* s) { return KIVO_ISYSTEM_CreateTempFile(p, s); }},
        {"CreateTempFolder", [](const wchar_t* p, const wchar_t* s) { return KIVO_ISYSTEM_CreateTempFolder(p, s); }},
        {"createFolderWithUniqueName",
         [&](const wchar_t* p, const wchar_t* s) {
             return KIVO_ISYSTEM_createFolderWithUniqueName(base.c_str(), p, s);
         }},
    };
    for (const Export& e : exports) {
        for (const Part& part : refused) {
            // Cuts each wide character down to a char for the failure label, which works because
            // these parts are plain ASCII.
            std::string name = std::string(e.name) + " " + std::string(part.prefix, part.prefix + wcslen(part.prefix)) +
                               " " + std::string(part.suffix, part.suffix + wcslen(part.suffix));
            EXPECT_EQ(kNullText, takeText(e.call(part.prefix, part.suffix))) << name;
            // Read before the next export call, because a call that succeeds clears the error.
            LastError error;
            EXPECT_EQ(L"Object error", error.type.str()) << name;
            const std::wstring message = error.message.str();
            const std::wstring ending = std::wstring(L": ") + part.argument;
            // The length is compared first, since the unsigned subtraction would wrap for a
            // message shorter than the ending. Using > instead of >= also demands some text before
            // the ending.
            EXPECT_TRUE(message.size() > ending.size() && message.compare(message.size() - ending.size(),
                                                                          ending.size(), ending) == 0)
                << name << ": " << message;
        }
    }
    // Nothing was made, neither where the names lead nor in the folders.
    wchar_t temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    std::wstring tempFolder(temp);
    // GetTempPathW ends its path with a backslash, which itemsStartingWith adds itself.
    tempFolder.pop_back();
    // Climbs one folder at a time, because "..\" in a prefix could lead to any of them: C:\a\Temp,
    // then C:\a, then C:, where the size of 2 ends the loop. The drive's root is searched on its
    // own after it.
    for (std::wstring place = tempFolder; place.size() > 2; place.resize(place.rfind(L'\\')))
        EXPECT_EQ(std::vector<std::wstring>(), itemsStartingWith(place, L"kivo55")) << place;
    EXPECT_EQ(std::vector<std::wstring>(), itemsStartingWith(tempFolder.substr(0, 2), L"kivo55"));
    EXPECT_FALSE(exists(file(L"sub")));

    // Valid parts keep their names, dots and escapes among them.
    ASSERT_TRUE(CreateDirectoryW(file(L"sub").c_str(), nullptr));
    struct Kept {
        const wchar_t* prefix;
        const wchar_t* suffix;
    } kept[] = {{L"kivo55.", L"...x"}, {L"...kivo55", L".tmp"}, {L"kivo55%2E%2E", L"%2F"}, {L"kivo55 \u00e4\u20ac", L""}};
    for (const Kept& k : kept) {
        const std::wstring fileText = takeText(KIVO_ISYSTEM_createFolderWithUniqueName(base.c_str(), k.prefix, k.suffix));
        ASSERT_NE(kNullText, fileText) << LastError().message.str();
        // The result is a folder URI, and GetFilename finds no name in a text that ends in a
        // slash, so the slash is cut off first.
        const std::wstring name = takeText(KIVO_GetFilename(fileText.substr(0, fileText.size() - 1).c_str()));
        const std::wstring prefix(k.prefix);
        const std::wstring suffix(k.suffix);
        // An ASSERT, because substr throws when it is asked to start beyond the end of a shorter
        // name.
        ASSERT_EQ(prefix.size() + 8 + suffix.size(), name.size()) << name;
        EXPECT_EQ(prefix, name.substr(0, prefix.size()));
        EXPECT_EQ(suffix, name.substr(prefix.size() + 8));
        // The unique part uses capital hexadecimal digits only.
        EXPECT_EQ(std::wstring::npos, name.substr(prefix.size(), 8).find_first_not_of(L"0123456789ABCDEF")) << name;
        EXPECT_TRUE(exists(file(L"sub\\") + name)) << name;
    }
}

// No name could be made in any of the attempts: the message ends with the
// system's text for the last failure, whatever its code, never with a
// placeholder. A name of 40,000 characters is too long for any file system
// (its 10,000 attempts take seconds); a missing folder fails with the code
// for a missing path.
TEST_F(SystemExports, UniqueNamesThatCannotBeMadeEndWithTheSystemsText) {
    const std::wstring longPrefix(40000, L'a');
    const std::wstring missing = folderUriOf(file(L"missing\\deeper"));
    const std::wstring fileFailed = L"Error creating unique file name. ";
    const std::wstring folderFailed = L"Error creating unique folder name. ";
    struct Case {
        const char* name;
        std::function<wchar_t*()> call;
        const std::wstring& message;
        // A null type means that the kind of error is not checked for that row.
        const wchar_t* type;
    } cases[] = {
        {"CreateTempFile", [&] { return KIVO_ISYSTEM_CreateTempFile(longPrefix.c_str(), L".tmp"); }, fileFailed,
         nullptr},
        {"createFolderWithUniqueName in a missing folder",
         [&] { return KIVO_ISYSTEM_createFolderWithUniqueName(missing.c_str(), L"p", L""); }, folderFailed,
         L"FileNotFoundError"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kNullText, takeText(c.call())) << c.name;
        LastError error;
        const std::wstring message = error.message.str();
        EXPECT_EQ(0u, message.find(c.message)) << c.name << ": " << message;
        // The min keeps substr from throwing on a message shorter than the expected beginning; the
        // text is then empty and the next check reports it.
        const std::wstring systemText = message.substr(std::min(message.size(), c.message.size()));
        EXPECT_FALSE(systemText.empty()) << c.name;
        // A percent sign would be a placeholder such as %1 that was never filled in.
        EXPECT_EQ(std::wstring::npos, message.find(L'%')) << c.name << ": " << message;
        if (c.type)
            EXPECT_EQ(c.type, error.type.str()) << c.name;
    }
    // The attempts must not create the missing parent folder either.
    EXPECT_FALSE(exists(file(L"missing")));
}

TEST_F(SystemExports, NamesAndPlaces) {
    // The outer spaces are trimmed and each refused character becomes the replacement.
    EXPECT_EQ(L"a_b_c", takeText(KIVO_ISYSTEM_FixInvalidCharsInFilename(L" a<b>c ", L"_")));
    // The last argument decides about the colon after the drive letter: 1 keeps it and 0 replaces
    // it. The slashes stay in both cases, as they separate the parts of the path.
    EXPECT_EQ(L"/C:/a_b/c", takeText(KIVO_ISYSTEM_FixInvalidCharsInPath(L"/C:/a?b/c", L"_", 1)));
    EXPECT_EQ(L"/C_/a_b/c", takeText(KIVO_ISYSTEM_FixInvalidCharsInPath(L"/C:/a?b/c", L"_", 0)));

    EXPECT_EQ(L"file:///D:/target/sub/a.txt",
              takeText(KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(
                  L"file:///C:/source/sub/a.txt", L"file:///C:/source/", L"file:///D:/target/")));
    // A URI that does not lie below the source folder has no counterpart. That is an answer and no
    // failure, so the result is null with an empty last error.
    EXPECT_EQ(kNullText, takeText(KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(
                             L"http://host/a.txt", L"file:///C:/source/", L"file:///D:/target/")));
    EXPECT_EQ(kNullText, takeText(KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(
                             L"file:///C:/source/a.txt", L"relative/", L"file:///D:/target/")));
    EXPECT_TRUE(hasNoLastError());
}

// A URI that climbs out of the source folder, plainly, escaped or through a
// backslash, has no place below the destination; one that stays inside keeps
// its place, as the listed results still show.
TEST_F(SystemExports, ReBasedURIsStayInsideTheDestinationFolder) {
    // Steps are counted after unescaping: in "s/a/%2E%2E/%2E%2E/evil.txt" the first pair leaves a
    // and the second leaves s, so the result is null. With one pair the URI stays inside and keeps
    // its escaped text, while a relative "a/./b/../c.txt" is resolved to a/c.txt first. The source
    // needs its trailing slash: "C:/src" contains nothing, "C:/src/" does. A fragment of the
    // destination, such as #device7, moves to the end of the result.
    struct Case {
        const wchar_t* uri;
        const wchar_t* source;
        const wchar_t* destination;
        const wchar_t* expected;
    } cases[] = {
        {L"file:///C:/s/../../evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"file:///C:/s/%2E%2E/%2E%2E/evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"file:///C:/s/%2e%2E/evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"file:///C:/s/..%5Cevil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"file:///C:/s/a/%2E%2E/%2E%2E/evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"file:///C:/other/evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"file:///D:/evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"../evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"a/../../evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"%2E%2E/evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"//host/evil.txt", L"file:///C:/s/", L"file:///C:/dst/", kNullText},
        {L"wpd:///DCIM/%2E%2E/%2E%2E/evil.jpg", L"wpd:///DCIM/", L"file:///C:/dst/", kNullText},
        // Inside the source folder, and the listed results.
        {L"file:///C:/s/a/%2E%2E/b.txt", L"file:///C:/s/", L"file:///C:/dst/", L"file:///C:/dst/a/%2E%2E/b.txt"},
        {L"a/./b/../c.txt", L"file:///C:/s/", L"file:///C:/dst/", L"file:///C:/dst/a/c.txt"},
        {L"file:///C:/s/", L"file:///C:/s/", L"file:///C:/dst/", L"file:///C:/dst/"},
        {L"file:///C:/src/a/b.txt", L"file:///C:/src/", L"file:///D:/dst/", L"file:///D:/dst/a/b.txt"},
        {L"file:///C:/src/a/b.txt", L"file:///C:/src", L"file:///D:/dst/", kNullText},
        {L"a/b.txt", L"relative/", L"file:///D:/dst/", L"file:///D:/dst/a/b.txt"},
        {L"wpd:///DCIM/x%3Cy/p%25q.jpg", L"wpd:///DCIM/", L"file:///D:/dst/", L"file:///D:/dst/x_3Cy/p_q.jpg"},
        {L"file:///C:/src/a/b.txt", L"file:///C:/src/", L"wpd:///Phone/#device7", L"wpd:///Phone/a/b.txt#device7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected,
                  takeText(KIVO_ISYSTEM_convertUriFromSourceToDestinationFolder(c.uri, c.source, c.destination)))
            << std::string(c.uri, c.uri + wcslen(c.uri));
        EXPECT_TRUE(hasNoLastError());
    }
}

TEST_F(SystemExports, MachineAndFolders) {
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    EXPECT_EQ(uriOf(module), takeText(KIVO_ISYSTEM_getMainExecutableFile()));

    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(folderUriOf(windows), takeText(KIVO_ISYSTEM_getOSFolder()));

    const std::wstring documents = folderUriOf(windowsFolder(CSIDL_PERSONAL));
    // These numbers all lead to the documents folder, -1 included, so an unknown kind is not an
    // error.
    for (int kind : {0, 4, 12, -1})
        EXPECT_EQ(documents, takeText(KIVO_ISYSTEM_getUserFilesFolder(kind))) << kind;
    EXPECT_EQ(folderUriOf(windowsFolder(CSIDL_MYMUSIC)), takeText(KIVO_ISYSTEM_getUserFilesFolder(1)));

    std::wstring description = takeText(KIVO_ISYSTEM_GetOSDescription());
    EXPECT_EQ(0u, description.find(L"Microsoft Windows ")) << description;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(static_cast<int>(info.dwNumberOfProcessors), KIVO_ISYSTEM_GetProcessorCount());

    // Windows reads the size from the first member to learn which structure it was given; the
    // other members start at zero.
    OSVERSIONINFOW version = {sizeof(version)};
    GetVersionExW(&version);
    // Version 5.0 is Windows 2000, so 5.1 and above within major version 5 count as XP.
    EXPECT_EQ(version.dwMajorVersion == 5 && version.dwMinorVersion >= 1 ? 1 : 0, KIVO_ISYSTEM_isWinXP());

    EXPECT_EQ(1, KIVO_ISYSTEM_SetThreadExecutionState(2));
    EXPECT_TRUE(hasNoLastError());
}

// Has to match the suite and name of the child test below. After a rename the filter would select
// nothing, the child would write no file and the parent would fail on opening it.
const wchar_t* const kExecutableChild = L"SystemExportsChild.DISABLED_WritesTheMainExecutableURI";
// Carries the path of the output file to the child, which inherits the environment.
const wchar_t* const kExecutableOutputVariable = L"KIVO_TEST_EXECUTABLE_URI_FILE";

// Runs a copy of this program from a folder with non-ASCII characters in its
// name: the child writes what the export answers there.
TEST_F(SystemExports, MainExecutableURIIsEscapedToASCII) {
    wchar_t self[MAX_PATH];
    ASSERT_TRUE(GetModuleFileNameW(nullptr, self, MAX_PATH));
    std::wstring selfFolder(self);
    // Cuts the path back to the program's folder, where kivo.dll is expected too.
    selfFolder.resize(selfFolder.rfind(L'\\'));
    const std::wstring place = file(L"Pr\u00fcfung \u20ac");
    ASSERT_TRUE(CreateDirectoryW(place.c_str(), nullptr));
    const std::wstring copy = place + L"\\host.exe";
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    // The loader looks in the program's own folder first, so the copy runs with this library
    // beside it.
    ASSERT_TRUE(CopyFileW((selfFolder + L"\\kivo.dll").c_str(), (place + L"\\kivo.dll").c_str(), FALSE));

    const std::wstring output = file(L"uri.txt");
    // Has to be set before the child starts, because a process gets its copy of the environment at
    // creation.
    SetEnvironmentVariableW(kExecutableOutputVariable, output.c_str());
    // The quotes are needed because the folder's name holds a space. The child test is disabled,
    // so the filter alone would not run it.
    std::wstring command = L"\"" + copy + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + kExecutableChild;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, place.c_str(), &startup, &child));
    // The child has to be done writing before its file is read.
    WaitForSingleObject(child.hProcess, 60000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    SetEnvironmentVariableW(kExecutableOutputVariable, nullptr);

    HANDLE in = CreateFileW(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, in);
    // Zero-filled, and the read leaves the last character untouched, so the text is terminated
    // although the child writes no terminator.
    wchar_t text[1024] = {};
    DWORD read = 0;
    ReadFile(in, text, sizeof(text) - sizeof(wchar_t), &read, nullptr);
    CloseHandle(in);
    const std::wstring uri(text);
    // Each character is escaped as its UTF-8 bytes: U+00FC is C3 BC, U+20AC is E2 82 AC and the
    // space is 20.
    EXPECT_NE(std::wstring::npos, uri.find(L"/Pr%C3%BCfung%20%E2%82%AC/host.exe")) << uri;
    EXPECT_EQ(0u, uri.find(L"file:///")) << uri;
    for (wchar_t c : uri)
        EXPECT_LT(static_cast<unsigned>(c), 0x80u) << uri;
}

// The prefix DISABLED_ keeps this out of a normal run; it is useful only when the parent test
// starts it with the variable set.
TEST(SystemExportsChild, DISABLED_WritesTheMainExecutableURI) {
    wchar_t output[MAX_PATH];
    ASSERT_NE(0u, GetEnvironmentVariableW(kExecutableOutputVariable, output, MAX_PATH));
    wchar_t* uri = KIVO_ISYSTEM_getMainExecutableFile();
    ASSERT_NE(nullptr, uri);
    HANDLE out = CreateFileW(output, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // Writes the characters as they lie in memory, without terminator or byte order mark, which is
    // how the parent reads them back.
    WriteFile(out, uri, static_cast<DWORD>(wcslen(uri) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(out);
    // The text was kept as a raw pointer here, so it has to be given back by hand.
    KIVO_freeWideString(uri);
    KIVO_CleanupGlobalInstances();
}

TEST_F(SystemExports, DisplayCheckAndDpi) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // Converts pixels to units of 1/96 inch, the measure the export takes: 1920 pixels at 144 dpi
    // are 1280 units. The extra 100 in the failing case is well beyond what the integer division
    // can lose.
    const int width = GetSystemMetrics(SM_CXSCREEN) * 96 / dpi;

    EXPECT_EQ(dpi, KIVO_ISYSTEMINFORMATION_GetMontiorDPI(0));
    EXPECT_EQ(1, KIVO_ISYSTEMINFORMATION_CheckAvailableDisplaySize(0, 0));
    EXPECT_EQ(1, KIVO_ISYSTEMINFORMATION_CheckAvailableDisplaySize(width, 0));
    EXPECT_EQ(0, KIVO_ISYSTEMINFORMATION_CheckAvailableDisplaySize(width + 100, 0));
    EXPECT_TRUE(hasNoLastError());

    // An index that names no monitor is refused.
    EXPECT_EQ(0, KIVO_ISYSTEMINFORMATION_GetMontiorDPI(GetSystemMetrics(SM_CMONITORS)));
    EXPECT_FALSE(hasNoLastError());
}

TEST_F(SystemExports, Clock) {
    // The library's clock starts in 1900: 70 years with 17 leap days are 25,567 days, and times
    // 86,400 that gives this number of seconds.
    EXPECT_EQ(2208988800LL, KIVO_TimeManager_getTime1970Seconds());
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(2208988800000LL, KIVO_TimeManager_getTime1970Millis());
    EXPECT_EQ(2208988800000000LL, KIVO_TimeManager_getTime1970Micros());

    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // A FILETIME counts steps of 100 nanoseconds from 1601. The constant is the distance to 1970
    // in such steps, and ten of them make a microsecond.
    const long long unixMicros = static_cast<long long>((ticks.QuadPart - 116444736000000000ULL) / 10);
    // Taking off the library's own value for 1970 puts both clocks on the same starting point.
    const long long micros = KIVO_TimeManager_getTimeMicros() - KIVO_TimeManager_getTime1970Micros();
    // The two clocks are read one after the other, so they may differ a little; five seconds leave
    // room for a slow machine.
    EXPECT_LT(std::llabs(micros - unixMicros), 5000000LL);
    const long long millis = KIVO_TimeManager_getTimeMillis() - KIVO_TimeManager_getTime1970Millis();
    EXPECT_LT(std::llabs(millis - unixMicros / 1000), 5000LL);

    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    // Bias is the minutes to add to local time to reach UTC, hence the minus: one hour east of
    // Greenwich has a Bias of -60 and a delta of 3,600,000,000. That no longer fits 32 bits, so
    // the cast comes before the multiplication. Summer time is not part of Bias.
    EXPECT_EQ(-static_cast<long long>(zone.Bias) * 60 * 1000000, KIVO_TimeManager_getTimeZoneDeltaMicros());
}

} // namespace
