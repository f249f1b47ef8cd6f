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

    EXPECT_TRUE(win32::replaceFile(*target, *replacement));
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(GetFileAttributesW(folder.file(L"s.xml").c_str()), attributes);
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
}

TEST_F(FileReplacementTest, WithoutATargetTheReplacementMovesThere) {
    P<IURI> replacement = fileWith(L"new", {4, 5});
    EXPECT_TRUE(win32::replaceFile(*uriOf(L"s.xml"), *replacement));
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
}

// A read-only target refuses, as Windows' rename does (Wine's would not).
TEST_F(FileReplacementTest, AFailedReplacementLeavesTheTargetAndRemovesTheReplacement) {
    P<IURI> target = fileWith(L"s.xml", {1, 2, 3});
    P<IURI> replacement = fileWith(L"new", {4, 5});
    ASSERT_TRUE(SetFileAttributesW(folder.file(L"s.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD attributes = GetFileAttributesW(folder.file(L"s.xml").c_str());
    try {
        win32::replaceFile(*target, *replacement);
        ADD_FAILURE() << "not refused";
    } catch (const CException& error) {
        EXPECT_EQ(wideOf(error.getMessage()), L"The access of the file '" + folder.file(L"s.xml") + L"' was denied.");
    }
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(GetFileAttributesW(folder.file(L"s.xml").c_str()), attributes);
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
}

// A handle held on the file throughout keeps the rename from taking its
// place, however often it is tried: one that only asks for the attributes
// leaves the file to be written in place (false), a reader refuses the save
// at once. Nothing of the save stays behind.
TEST_F(FileReplacementTest, ATargetHeldOpenThroughoutIsNotReplacedAndNothingStaysBehind) {
    const DWORD shareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
    for (const DWORD access : {DWORD(FILE_READ_ATTRIBUTES), DWORD(GENERIC_READ)}) {
        SCOPED_TRACE(testing::Message() << "held for " << std::hex << access);
        P<IURI> target = fileWith(L"s.xml", {1, 2, 3});
        P<IURI> replacement = fileWith(L"new", {4, 5});
        HANDLE held = CreateFileW(folder.file(L"s.xml").c_str(), access, shareReadWrite, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        if (access == FILE_READ_ATTRIBUTES) {
            EXPECT_FALSE(win32::replaceFile(*target, *replacement));
        } else {
            try {
                win32::replaceFile(*target, *replacement);
                ADD_FAILURE() << "not refused";
            } catch (const CException& error) {
                EXPECT_EQ(wideOf(error.getMessage()),
                          L"The access of the file '" + folder.file(L"s.xml") + L"' was denied.");
            }
        }
        CloseHandle(held);
        EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"s.xml"});
    }
}

// The first open of a save: a file another handle reads or writes refuses
// it, named; a missing one does not. (Read-only files refuse the rename.)
TEST_F(FileReplacementTest, SoleAccessIsRefusedForFilesOthersReadOrWrite) {
    const std::wstring path = folder.file(L"s.xml");
    for (const DWORD access : {DWORD(GENERIC_READ), DWORD(GENERIC_WRITE)}) {
        SCOPED_TRACE(testing::Message() << "held for " << std::hex << access);
        P<IURI> target = fileWith(L"s.xml", {1});
        HANDLE held = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        try {
            win32::requireSoleAccess(*target);
            ADD_FAILURE() << "not refused";
        } catch (const CException& error) {
            EXPECT_EQ(wideOf(error.getMessage()), L"The access of the file '" + path + L"' was denied.");
            EXPECT_EQ(wideOf(error.getType()), L"FileAccessDeniedError");
        }
        CloseHandle(held);
        EXPECT_NO_THROW(win32::requireSoleAccess(*target));
    }
    DeleteFileW(path.c_str());
    EXPECT_NO_THROW(win32::requireSoleAccess(*uriOf(L"s.xml")));
    EXPECT_TRUE(folder.names().empty());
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

// A file with other names is replaced as any other: a save cut short never
// reaches it, and the other names keep what they held.
TEST_F(FileReplacementTest, AFileWithOtherNamesIsReplacedAsAnyOther) {
    P<IURI> target = fileWith(L"s.xml", {1});
    ASSERT_TRUE(CreateHardLinkW(folder.file(L"t.xml").c_str(), folder.file(L"s.xml").c_str(), nullptr));
    win32::SavePlace place = win32::savePlaceOf(*target);
    EXPECT_TRUE(place.replaceable);
    EXPECT_TRUE(win32::replaceFile(*place.file, *fileWith(L"new", {2})));
    EXPECT_EQ(ScratchFolder::read(folder.file(L"s.xml")), (std::vector<uint8_t>{2}));
    EXPECT_EQ(ScratchFolder::read(folder.file(L"t.xml")), (std::vector<uint8_t>{1}));
    DeleteFileW(folder.file(L"t.xml").c_str());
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
