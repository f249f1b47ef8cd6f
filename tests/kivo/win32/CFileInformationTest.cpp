// The version resource, size and times of disk files, read through the
// Windows file system as the system hub asks for them.
#include "kivo/win32/CFileInformation.h"

#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IFileTimes.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CFileVersion.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;

namespace {

class CFileInformationTest : public ::testing::Test {
protected:
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    P<win32::CFileInformation> informationOf(const std::wstring& path) {
        return win32::CFileInformation::create(toUri(stringOf(path)).get());
    }
};

TEST(CFileVersionTest, TakesTheFourUnsignedWordsOfTheFileVersionHighWordFirst) {
    struct Case {
        DWORD mostSignificant;
        DWORD leastSignificant;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0x00060001, 0x00020003, L"6.1.2.3"},
        {0xFFFF0000, 0x0000FFFF, L"65535.0.0.65535"},
    };
    for (const Case& c : cases) {
        VS_FIXEDFILEINFO fixed = {};
        fixed.dwFileVersionMS = c.mostSignificant;
        fixed.dwFileVersionLS = c.leastSignificant;
        // The product version plays no part.
        fixed.dwProductVersionMS = 0x00090009;
        EXPECT_EQ(c.text, wideText(win32::CFileVersion::create(&fixed)->toString()));
    }
}

TEST_F(CFileInformationTest, AFileWithoutVersionResourceHasEmptyStringsNoVersionButItsSizeAndTimes) {
    ScratchFolder folder;
    std::wstring path = folder.write(L"plain.txt", {'a', 'b', 'c', 'd', 'e'});
    P<win32::CFileInformation> info = informationOf(path);

    for (const String& text : {info->getCompanyName(), info->getLegalCopyright(), info->getLegalTrademarks(),
                               info->getOriginalFilename(), info->getProductName(), info->getProductVersion(),
                               info->getFileDescription(), info->getInternalName()}) {
        EXPECT_FALSE(text->isNull());
        EXPECT_TRUE(text->isEmpty());
    }
    EXPECT_FALSE(info->hasFileVersion());
    EXPECT_FALSE(info->getFileVersion());
    EXPECT_EQ(5u, info->getFileSize());
    ASSERT_TRUE(info->getFileTimes());
    EXPECT_GT(info->getFileTimes()->getModifiedTime(), 0);
}

TEST_F(CFileInformationTest, ASystemLibraryReportsItsVersionAndProductStrings) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    P<win32::CFileInformation> info = informationOf(std::wstring(system) + L"\\kernel32.dll");

    ASSERT_TRUE(info->hasFileVersion());
    EXPECT_TRUE(std::regex_match(wideText(info->getFileVersion()->toString()), std::wregex(L"\\d+\\.\\d+\\.\\d+\\.\\d+")));
    EXPECT_FALSE(info->getProductName()->isEmpty());
    EXPECT_FALSE(info->getFileDescription()->isEmpty());
    EXPECT_GT(info->getFileSize(), 0u);
}

TEST_F(CFileInformationTest, AMissingFileRaisesFileNotFound) {
    ScratchFolder folder;
    EXPECT_THROW(informationOf(folder.file(L"missing.dll")), CFileNotFoundError);
}

} // namespace
