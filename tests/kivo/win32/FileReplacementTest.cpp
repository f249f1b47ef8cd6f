#include "kivo/win32/FileReplacement.h"

#include "kivo/CException.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/StdWString.h"

#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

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

// A read-only target refuses, as Windows' rename does (Wine's would not).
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

// A reader holding the file keeps the rename from taking its place; nothing
// of the save stays behind.
TEST_F(FileReplacementTest, ATargetHeldOpenRefusesAndNothingStaysBehind) {
    P<IURI> target = fileWith(L"s.xml", {1, 2, 3});
    P<IURI> replacement = fileWith(L"new", {4, 5});
    HANDLE held = CreateFileW(folder.file(L"s.xml").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(win32::replaceFile(*target, *replacement), CException);
    CloseHandle(held);
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
}

TEST_F(FileReplacementTest, AMissingTargetIsItsOwnPlaceAndMayBeReplaced) {
    win32::SavePlace place = win32::savePlaceOf(*uriOf(L"s.xml"));
    EXPECT_EQ(pathOf(*place.file), folder.file(L"s.xml"));
    EXPECT_TRUE(place.replaceable);
}

// The place keeps the file's own letter case, so that the new file takes
// its name.
TEST_F(FileReplacementTest, TheSavePlaceIsTheFileInItsOwnLetterCase) {
    fileWith(L"Settings.xml", {1});
    win32::SavePlace place = win32::savePlaceOf(*uriOf(L"SETTINGS.XML"));
    EXPECT_EQ(pathOf(*place.file), folder.file(L"Settings.xml"));
    EXPECT_TRUE(place.replaceable);
}

// A rename would leave the file's other names with the old content.
TEST_F(FileReplacementTest, AFileWithOtherNamesMayNotBeReplaced) {
    fileWith(L"s.xml", {1});
    ASSERT_TRUE(CreateHardLinkW(folder.file(L"t.xml").c_str(), folder.file(L"s.xml").c_str(), nullptr));
    EXPECT_FALSE(win32::savePlaceOf(*uriOf(L"s.xml")).replaceable);
    DeleteFileW(folder.file(L"t.xml").c_str());
    EXPECT_TRUE(win32::savePlaceOf(*uriOf(L"s.xml")).replaceable);
}

// Which DACLs are the file's own, and go to the file that takes its place.
TEST(FileReplacementAccessRules, OnlyRulesANewFileWouldNotInheritAreCarried) {
    const struct {
        const wchar_t* dacl;
        bool carried;
    } cases[] = {
        {L"D:P(A;;FA;;;WD)", true},                           // protected: inherits nothing
        {L"D:PAI(A;;FA;;;SY)", true},                         // protected, marked for inheritance
        {L"D:AI(A;;FR;;;BU)(A;ID;FA;;;SY)", true},            // an entry of its own beside inherited ones
        {L"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)", false},         // inherited only: a new file gets the same
        {L"D:(A;;FA;;;SY)(A;;FA;;;WD)", false},               // no inheritance marked, as Wine reports
        {L"D:NO_ACCESS_CONTROL", false},                      // a null DACL
        {L"O:SY", false},                                     // no DACL at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.dacl).c_str());
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.dacl, SDDL_REVISION_1, &descriptor,
                                                                         nullptr));
        EXPECT_EQ(win32::hasAccessRulesOfItsOwn(descriptor), c.carried);
        LocalFree(descriptor);
    }
}

TEST_F(FileReplacementTest, RemovingAFileThatIsNotThereIsQuiet) {
    P<IURI> file = fileWith(L"new", {4, 5});
    win32::removeFile(*file);
    EXPECT_TRUE(folder.names().empty());
    win32::removeFile(*file);
}

} // namespace
