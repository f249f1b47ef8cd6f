// The file-type exports as a host sees them through kivo.dll, against Wine's
// shell with extension keys of the test's own.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchFileTypes.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

using namespace kivo::test;

namespace {

// Registered quoted and with backslashes; the tests expect it back as a winresicon: URI with the
// quotes gone, forward slashes and the same ",-3" at its end.
const wchar_t kShell32Icon[] = L"\"C:\\windows\\system32\\shell32.dll\",-3";
// An open command, of which only the program comes back as the application's URI: the quotes and
// the "%1" argument must not show up in it.
const wchar_t kNotepad[] = L"\"C:\\windows\\notepad.exe\" \"%1\"";

// Each test leaves the thread without a last error.
class FileTypeExports : public ::testing::Test {
protected:
    void TearDown() override { KIVO_ImageObject_IsValid(nullptr); }

    // GoogleTest builds a new fixture for each test, so what one test registers here is added
    // through an object of its own.
    ScratchFileTypes types;
};

// Leaves a parse failure as the calling thread's last error.
void failToParse() {
    // The port "8x" is not a number, which is what makes the parse fail.
    Handle uri(KIVO_IURI_CreateUri2(L"x://h:8x/"));
}

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// The four texts of a type handle, each read with a last error left before.
struct TypeTexts {
    // The error is planted anew before each read, because a call that merely left the error state
    // alone would otherwise pass. Each check has to come before the next failToParse(), and the
    // results are and-ed, so one call that leaves an error keeps clear false to the end.
    explicit TypeTexts(KIVO_HANDLE type) {
        failToParse();
        displayName = takeText(KIVO_FileTypeGetDisplayName(type));
        clear = hasNoLastError();
        failToParse();
        icon = takeText(KIVO_FileTypeGetIconURI(type));
        clear = clear && hasNoLastError();
        failToParse();
        applicationName = takeText(KIVO_FileTypeGetAssociatedApplicationName(type));
        clear = clear && hasNoLastError();
        failToParse();
        applicationURI = takeText(KIVO_FileTypeGetAssociatedApplicationURI(type));
        clear = clear && hasNoLastError();
    }
    std::wstring displayName;
    std::wstring icon;
    std::wstring applicationName;
    std::wstring applicationURI;
    // No call left a last error.
    bool clear = false;
};

// SHGFI_USEFILEATTRIBUTES makes the shell go by the given attributes instead of the disk, so the
// path need not exist. The zeroed record leaves an empty type name and icon 0 if the call fails.
SHFILEINFOW shellRecord(const std::wstring& path, DWORD attributes) {
    SHFILEINFOW info = {};
    SHGetFileInfoW(path.c_str(), attributes, &info, sizeof(info),
                   SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    return info;
}

} // namespace

TEST_F(FileTypeExports, ARegisteredExtensionGivesItsNameIconAndApplication) {
    const std::wstring extension = ScratchFileTypes::extension(L"host");
    types.add(extension, L"Kivo Host Document", kShell32Icon, kNotepad);
    // An older error is planted so that the check after the lookup shows that a successful call
    // clears it.
    failToParse();
    // Asked for in upper case, unlike the registration, so the lookup has to ignore case.
    Handle type(KIVO_FileTypeGetFileTypeFromExtension(upper(extension).c_str()));
    ASSERT_NE(nullptr, type.get());
    EXPECT_TRUE(hasNoLastError());
    TypeTexts texts(type.get());
    EXPECT_EQ(texts.displayName, L"Kivo Host Document");
    EXPECT_EQ(texts.icon, L"winresicon:/C:/windows/system32/shell32.dll,-3");
    EXPECT_NE(texts.applicationName, L"");
    EXPECT_EQ(texts.applicationURI, L"file:///C:/windows/notepad.exe");
    EXPECT_TRUE(texts.clear);
}

TEST_F(FileTypeExports, AnExtensionTheShellCannotNameGivesNullUntilItIsRegistered) {
    const std::wstring extension = ScratchFileTypes::extension(L"unnamed");
    // The second attempt shows that a repeated miss answers like the first. Both come before the
    // registration, so a miss that was remembered for good would fail the lookup after it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        failToParse();
        EXPECT_EQ(nullptr, KIVO_FileTypeGetFileTypeFromExtension(extension.c_str())) << attempt;
        EXPECT_TRUE(hasNoLastError()) << attempt;
    }
    types.add(extension, L"Kivo Named At Last");
    Handle type(KIVO_FileTypeGetFileTypeFromExtension(extension.c_str()));
    ASSERT_NE(nullptr, type.get());
    EXPECT_EQ(TypeTexts(type.get()).displayName, L"Kivo Named At Last");

    // Null text counts as no type rather than as a failure, unlike a malformed URI, which leaves
    // an error.
    failToParse();
    EXPECT_EQ(nullptr, KIVO_FileTypeGetFileTypeFromExtension(nullptr));
    EXPECT_TRUE(hasNoLastError());
    failToParse();
    EXPECT_EQ(nullptr, KIVO_FileTypeGetFileTypeFromURI(nullptr));
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(FileTypeExports, URIsGiveTheTypeOfTheirExtensionOrOfTheirPath) {
    const std::wstring extension = ScratchFileTypes::extension(L"doc");
    types.add(extension, L"Kivo URI Document", kShell32Icon);
    // The expected names and icon indexes are asked of the shell at run time, as they depend on
    // the system: an iIcon of 5 would make the expected icon "winsysicon:5".
    const SHFILEINFOW program = shellRecord(L"C:\\Tools\\App.exe", FILE_ATTRIBUTE_NORMAL);
    const SHFILEINFOW folder = shellRecord(L"C:\\Archive", FILE_ATTRIBUTE_DIRECTORY);
    struct Row {
        std::wstring uri;
        std::wstring displayName;
        std::wstring icon;
    };
    const Row rows[] = {
        {L"file:///C:/data/Report" + upper(extension), L"Kivo URI Document",
         L"winresicon:/C:/windows/system32/shell32.dll,-3"},
        {L"file:///C:/Tools/App.exe", program.szTypeName, L"winsysicon:" + std::to_wstring(program.iIcon)},
        {L"file:///C:/Archive/", folder.szTypeName, L"winsysicon:" + std::to_wstring(folder.iIcon)},
    };
    for (const Row& row : rows) {
        failToParse();
        Handle type(KIVO_FileTypeGetFileTypeFromURI(row.uri.c_str()));
        ASSERT_NE(nullptr, type.get()) << row.uri;
        TypeTexts texts(type.get());
        EXPECT_EQ(texts.displayName, row.displayName) << row.uri;
        EXPECT_EQ(texts.icon, row.icon) << row.uri;
        EXPECT_TRUE(texts.clear) << row.uri;
    }
    // Were the two names equal, the rows above could not tell a folder's answer from a program's.
    EXPECT_NE(std::wstring(folder.szTypeName), std::wstring(program.szTypeName));
}

TEST_F(FileTypeExports, ABadURITextGivesNullAndALastError) {
    // No error is planted here: the one found must be this call's own, which relies on TearDown()
    // having cleared the thread after the test before.
    EXPECT_EQ(nullptr, KIVO_FileTypeGetFileTypeFromURI(L"x://h:8x/a.txt"));
    EXPECT_FALSE(hasNoLastError());
}

TEST_F(FileTypeExports, TypesWithoutApplicationGiveAnEmptyNameAndANullURI) {
    // Wine associates no program with shortcuts, nor with a program's own path.
    Handle shortcuts(KIVO_FileTypeGetFileTypeFromExtension(L".lnk"));
    Handle program(KIVO_FileTypeGetFileTypeFromURI(L"file:///C:/Tools/App.exe"));
    const KIVO_HANDLE handles[] = {shortcuts.get(), program.get()};
    for (KIVO_HANDLE handle : handles) {
        // Needed before the reads, since a null handle gives null texts instead of the empty name
        // expected here.
        ASSERT_NE(nullptr, handle);
        TypeTexts texts(handle);
        EXPECT_EQ(texts.applicationName, L"");
        EXPECT_EQ(texts.applicationURI, kNullText);
        EXPECT_NE(texts.icon, kNullText);
        EXPECT_TRUE(texts.clear);
    }
}

TEST_F(FileTypeExports, HandlesWithoutAFileTypeGiveNullAndLeaveNoError) {
    // A relative "b.txt" has no folder, which gives a handle that is not null yet holds no object.
    Handle noObject(KIVO_IURI_getFolderURI(Handle(KIVO_IURI_CreateUri2(L"b.txt")).get()));
    Handle block(KIVO_MemoryBlock_create());
    Handle text(KIVO_IURI_getScheme(Handle(KIVO_IURI_CreateUri2(L"x:a")).get()));
    Handle uri(KIVO_IURI_CreateUri2(L"file:///C:/docs/a.txt"));
    // If one of these were null, its row would only repeat the "null" case.
    ASSERT_NE(nullptr, noObject.get());
    ASSERT_NE(nullptr, block.get());
    ASSERT_NE(nullptr, text.get());
    ASSERT_NE(nullptr, uri.get());
    struct Row {
        const char* name;
        KIVO_HANDLE handle;
    };
    const Row rows[] = {
        {"null", nullptr}, {"no object", noObject.get()}, {"memory block", block.get()},
        {"string", text.get()}, {"URI", uri.get()},
    };
    for (const Row& row : rows) {
        TypeTexts texts(row.handle);
        EXPECT_EQ(texts.displayName, kNullText) << row.name;
        EXPECT_EQ(texts.icon, kNullText) << row.name;
        EXPECT_EQ(texts.applicationName, kNullText) << row.name;
        EXPECT_EQ(texts.applicationURI, kNullText) << row.name;
        EXPECT_TRUE(texts.clear) << row.name;
    }
}

TEST_F(FileTypeExports, ThreadsRacingOverNewExtensionsAllGetTheirTypes) {
    std::vector<std::wstring> extensions;
    for (int i = 0; i < 10; ++i) {
        // Gives the names "racea" to "racej". All are registered before the first thread starts,
        // so the threads race over lookups only.
        extensions.push_back(ScratchFileTypes::extension(L"race" + std::wstring(1, static_cast<wchar_t>(L'a' + i))));
        types.add(extensions.back(), L"Kivo Race " + std::to_wstring(i), i % 2 ? kShell32Icon : L"");
    }
    const int threadCount = 8;
    std::vector<std::vector<std::wstring>> answers(threadCount);
    // Ints rather than bools: std::vector<bool> packs its elements into shared words, so threads
    // writing neighbouring ones would race.
    std::vector<int> clear(threadCount, 0);
    std::atomic<int> waiting{threadCount};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // A start gate: the count falls from 8 to 0 as the threads arrive, and none goes on
            // before the last is there, so the first lookups collide.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            bool noError = true;
            for (const std::wstring& extension : extensions) {
                // Odd threads ask in upper case, so both spellings of a new extension compete.
                Handle type(KIVO_FileTypeGetFileTypeFromExtension(t % 2 ? upper(extension).c_str() : extension.c_str()));
                noError = noError && hasNoLastError();
                TypeTexts texts(type.get());
                // Each thread appends only to its own element and the outer vector keeps its size,
                // so no lock is needed.
                answers[t].push_back(texts.displayName + L" | " + texts.icon);
            }
            clear[t] = noError;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_TRUE(clear[t]) << t;
        ASSERT_EQ(answers[t].size(), extensions.size());
        for (size_t i = 0; i < extensions.size(); ++i) {
            // rfind() from position 0 can match only at the start, so 0 means the answer begins
            // with the prefix, for i = 3 "Kivo Race 3 | winresicon:". Even extensions, registered
            // with an empty icon, must have such an icon too.
            EXPECT_EQ(answers[t][i].rfind(L"Kivo Race " + std::to_wstring(i) + L" | winresicon:", 0), 0u)
                << answers[t][i];
            // Thread 0 asked in the registered spelling, so for odd threads this also shows that
            // case changes nothing.
            EXPECT_EQ(answers[t][i], answers[0][i]) << t;
        }
    }
}
