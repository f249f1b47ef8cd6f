// The version resource, size and times of disk files, read through the
// Windows file system as the system hub asks for them. kivo_versioned.dll
// and kivo_untranslated.dll, built beside the tests, carry the resources.
#include "kivo/win32/CFileInformation.h"

#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileTimes.h"
#include "kivo/ISystem.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CFileTimes.h"
#include "kivo/win32/CFileVersion.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <regex>
#include <string>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;

namespace {

class CFileInformationTest : public ::testing::Test {
protected:
    // Runs after each test of the fixture, also after a failed ASSERT, so that what
    // getGlobalInstance made for one test is not left for the next.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    P<win32::CFileInformation> informationOf(const std::wstring& path) {
        return win32::CFileInformation::create(toUri(stringOf(path)).get());
    }

    // A module of the tests' own, in the folder of the test program.
    static std::wstring testModule(const wchar_t* name) {
        wchar_t program[MAX_PATH];
        // A null module handle asks for the running program itself. The returned length leaves out
        // the terminator, so it is the length of the text.
        DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring path(program, length);
        // Keeps the path up to and including the last backslash. In C:\t\tests.exe that backslash
        // is at index 4, so the first 5 characters, C:\t\, stay and the module's name follows.
        return path.substr(0, path.find_last_of(L'\\') + 1) + name;
    }

    // Asks Windows for the size without going through the class under test. A failure gives 0, so
    // a caller must also check that the size is above 0.
    static uint64_t sizeOf(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return 0;
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. A high half of 1 and a low half of 705032704 make 5000000000.
        return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
};

TEST(CFileVersionTest, TakesTheFourUnsignedWordsOfTheFileVersionHighWordFirst) {
    struct Case {
        DWORD mostSignificant;
        DWORD leastSignificant;
        const wchar_t* text;
    };
    // Each DWORD holds two words, the high one first: 0x00060001 gives 6 and 1, 0x00020003 gives 2
    // and 3. The second case would show -1 in place of 65535 if the words were taken as signed.
    const Case cases[] = {
        {0x00060001, 0x00020003, L"6.1.2.3"},
        {0xFFFF0000, 0x0000FFFF, L"65535.0.0.65535"},
    };
    for (const Case& c : cases) {
        // Every other member stays zero, dwSignature included, so create must accept a record
        // without the usual signature.
        VS_FIXEDFILEINFO fixed = {};
        fixed.dwFileVersionMS = c.mostSignificant;
        fixed.dwFileVersionLS = c.leastSignificant;
        // The product version plays no part.
        fixed.dwProductVersionMS = 0x00090009;
        EXPECT_EQ(c.text, wideText(win32::CFileVersion::create(&fixed)->toString()));
    }
}

TEST_F(CFileInformationTest, ReadsTheFixedVersionAndTheStringsOfTheFirstTranslation) {
    const std::wstring path = testModule(L"kivo_versioned.dll");
    P<win32::CFileInformation> info = informationOf(path);

    // Ends the test here if there is no version, because the next line calls through
    // getFileVersion.
    ASSERT_TRUE(info->hasFileVersion());
    EXPECT_EQ(L"6.1.2.3", wideText(info->getFileVersion()->toString()));
    struct Case {
        const char* name;
        String value;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"CompanyName", info->getCompanyName(), L"Kivo Test Company"},
        {"LegalCopyright", info->getLegalCopyright(), L"Copyright (C) Kivo Tests"},
        // Stored only under the second translation, German.
        {"LegalTrademarks", info->getLegalTrademarks(), L""},
        {"OriginalFilename", info->getOriginalFilename(), L"kivo_versioned.dll"},
        {"ProductName", info->getProductName(), L"Kivo Versioned Module"},
        // The text, not the fixed product version 9.8.7.6.
        {"ProductVersion", info->getProductVersion(), L"9.8 beta"},
        {"FileDescription", info->getFileDescription(), L"A module with a version resource"},
        {"InternalName", info->getInternalName(), L"versioned"},
    };
    for (const Case& c : cases) {
        // A string the resource lacks must come back as an empty text and not as a null one. The
        // comparison of the texts alone might not tell the two apart.
        EXPECT_FALSE(c.value->isNull()) << c.name;
        EXPECT_EQ(c.expected, wideText(c.value)) << c.name;
    }
    EXPECT_EQ(sizeOf(path), info->getFileSize());
    // sizeOf answers 0 on failure, so the equality above could hold for two failed reads. This
    // check rules that out.
    EXPECT_GT(info->getFileSize(), 0u);
    ASSERT_TRUE(info->getFileTimes());
    EXPECT_GT(info->getFileTimes()->getModifiedTime(), 0);
    // Each call hands out the same values again.
    EXPECT_EQ(info->getFileVersion().get(), info->getFileVersion().get());
    // These compare addresses, not contents: the times and the version must be the same objects on
    // both calls.
    EXPECT_EQ(info->getFileTimes().get(), info->getFileTimes().get());
}

// The fixed version block stands apart from the string tables, so it can be read without a
// translation table. The strings are stored per language and code page, and without the table
// there is no first translation to look them up under.
TEST_F(CFileInformationTest, WithoutTranslationTableTheVersionStaysButTheStringsAreEmpty) {
    P<win32::CFileInformation> info = informationOf(testModule(L"kivo_untranslated.dll"));
    ASSERT_TRUE(info->hasFileVersion());
    EXPECT_EQ(L"1.2.3.4", wideText(info->getFileVersion()->toString()));
    for (const String& text : {info->getCompanyName(), info->getProductName(), info->getInternalName()}) {
        EXPECT_FALSE(text->isNull());
        EXPECT_TRUE(text->isEmpty()) << wideText(text);
    }
}

// Both ways to the information must end in the Windows classes, which the dynamic casts prove,
// since the interfaces alone would not show which implementation answered.
TEST_F(CFileInformationTest, TheFileSystemAndTheHubHandOutTheDiskFileInformation) {
    const std::wstring path = testModule(L"kivo_versioned.dll");
    P<IURI> uri = toUri(stringOf(path));
    P<IFileInformation> fromFileSystem = win32::CFileSystem::create()->getFileInformation(uri.get());
    P<IFileInformation> fromHub = getGlobalInstance<ISystem>()->getFileInformation(uri.get());
    for (IFileInformation* info : {fromFileSystem.get(), fromHub.get()}) {
        // A null pointer casts to null as well, so this one check covers a missing object and a
        // wrong class, and stops before the calls below.
        ASSERT_TRUE(dynamic_cast<win32::CFileInformation*>(info));
        EXPECT_EQ(L"6.1.2.3", wideText(info->getFileVersion()->toString()));
        EXPECT_TRUE(dynamic_cast<win32::CFileTimes*>(info->getFileTimes().get()));
    }
    EXPECT_TRUE(dynamic_cast<win32::CFileTimes*>(getGlobalInstance<ISystem>()->getFileTimes(uri.get()).get()));
}

TEST_F(CFileInformationTest, AFileWithoutVersionResourceHasEmptyStringsNoVersionButItsSizeAndTimes) {
    ScratchFolder folder;
    // Five bytes are written, which is the size expected below.
    std::wstring path = folder.write(L"plain.txt", {'a', 'b', 'c', 'd', 'e'});
    P<win32::CFileInformation> info = informationOf(path);

    for (const String& text : {info->getCompanyName(), info->getLegalCopyright(), info->getLegalTrademarks(),
                               info->getOriginalFilename(), info->getProductName(), info->getProductVersion(),
                               info->getFileDescription(), info->getInternalName()}) {
        EXPECT_FALSE(text->isNull());
        EXPECT_TRUE(text->isEmpty());
    }
    EXPECT_FALSE(info->hasFileVersion());
    // Without a version resource the getter answers null, so callers have to ask hasFileVersion
    // first or check the result.
    EXPECT_FALSE(info->getFileVersion());
    EXPECT_EQ(5u, info->getFileSize());
    ASSERT_TRUE(info->getFileTimes());
    EXPECT_GT(info->getFileTimes()->getModifiedTime(), 0);
}

TEST_F(CFileInformationTest, ASystemLibraryReportsItsVersionAndProductStrings) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW gives the folder without a closing backslash, so one is put before the
    // file name.
    P<win32::CFileInformation> info = informationOf(std::wstring(system) + L"\\kernel32.dll");

    ASSERT_TRUE(info->hasFileVersion());
    // The version differs between Windows releases, so only its form is checked. regex_match needs
    // the whole text to fit, four numbers parted by dots with nothing before or after.
    EXPECT_TRUE(std::regex_match(wideText(info->getFileVersion()->toString()), std::wregex(L"\\d+\\.\\d+\\.\\d+\\.\\d+")));
    EXPECT_FALSE(info->getProductName()->isEmpty());
    EXPECT_FALSE(info->getFileDescription()->isEmpty());
    EXPECT_GT(info->getFileSize(), 0u);
}

TEST_F(CFileInformationTest, AMissingFileRaisesFileNotFound) {
    ScratchFolder folder;
    // The error must come from create itself, as informationOf calls nothing on the object. A
    // caller therefore never holds an information object for a file that was missing.
    EXPECT_THROW(informationOf(folder.file(L"missing.dll")), CFileNotFoundError);
}

} // namespace
