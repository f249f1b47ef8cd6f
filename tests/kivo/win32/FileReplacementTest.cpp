#include "kivo/win32/FileReplacement.h"

#include "kivo/CException.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"

#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;

namespace {

class FileReplacementTest : public ::testing::Test {
protected:
    P<IURI> uriOf(const std::wstring& name) { return toUri(stringOf(folder.file(name))); }
    std::wstring pathOf(const IURI& uri) { return wideOf(toNativePath(&uri, false)); }
    P<IURI> fileWith(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        folder.write(name, bytes);
        return uriOf(name);
    }

    ScratchFolder folder;
};

TEST_F(FileReplacementTest, ReplacementFilesLieBesideTheTargetUnderNamesOfTheirOwn) {
    P<IURI> target = uriOf(L"s.xml");
    P<IURI> first = win32::replacementFileFor(*target);
    P<IURI> second = win32::replacementFileFor(*target);
    const std::wstring prefix = folder.file(L"s.xml.~");
    EXPECT_EQ(pathOf(*first).compare(0, prefix.size(), prefix), 0) << pathOf(*first);
    EXPECT_NE(pathOf(*first), pathOf(*second));
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(FileReplacementTest, TheReplacementTakesTheTargetsPlaceAndItsAttributes) {
    P<IURI> target = fileWith(L"s.xml", {1, 2, 3});
    ASSERT_TRUE(SetFileAttributesW(folder.file(L"s.xml").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const DWORD attributes = GetFileAttributesW(folder.file(L"s.xml").c_str());
    P<IURI> replacement = fileWith(L"new", {4, 5});
    ASSERT_TRUE(SetFileAttributesW(folder.file(L"new").c_str(), FILE_ATTRIBUTE_NORMAL));

    win32::replaceFile(*target, *replacement);
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(GetFileAttributesW(folder.file(L"s.xml").c_str()), attributes);
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
}

TEST_F(FileReplacementTest, WithoutATargetTheReplacementMovesThere) {
    P<IURI> replacement = fileWith(L"new", {4, 5});
    win32::replaceFile(*uriOf(L"s.xml"), *replacement);
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
}

// ReplaceFileW refuses a read-only target.
TEST_F(FileReplacementTest, AFailedReplacementLeavesTheTargetAndRemovesTheReplacement) {
    P<IURI> target = fileWith(L"s.xml", {1, 2, 3});
    P<IURI> replacement = fileWith(L"new", {4, 5});
    ASSERT_TRUE(SetFileAttributesW(folder.file(L"s.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD attributes = GetFileAttributesW(folder.file(L"s.xml").c_str());
    EXPECT_THROW(win32::replaceFile(*target, *replacement), CException);
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(GetFileAttributesW(folder.file(L"s.xml").c_str()), attributes);
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
}

TEST_F(FileReplacementTest, RemovingAFileThatIsNotThereIsQuiet) {
    P<IURI> file = fileWith(L"new", {4, 5});
    win32::removeFile(*file);
    EXPECT_TRUE(folder.names().empty());
    win32::removeFile(*file);
}

} // namespace
