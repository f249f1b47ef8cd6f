// Disk file objects over a scratch folder and the drive root C:. Wine keeps
// no creation times and keeps hidden bits only where the Unix file system
// takes extended attributes, so those checks follow what the disk kept.
#include "kivo/win32/CFileSystemFileObject.h"

#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IFileType.h"
#include "kivo/IFileTypesManager.h"
#include "kivo/IPathes.h"
#include "kivo/IURI.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/FileTimeConversions.h"
#include "kivo/win32/RootVolumeInformationFunction.h"
#include "kivo/win32/Win32Error.h"

#include "kivo/CTestURI.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/win32/DiskEntrySetup.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::Raised;
using kivo::test::raisedBy;
using kivo::test::wideText;
using kivo::win32::CFileSystemFileObject;

namespace {

// Goes through the native path conversion, so a test can start from the path it wrote on the disk.
P<IURI> uriOf(const std::wstring& path) {
    return nativePathToUri(String::fromWChar(path.c_str()));
}

// Parses the URI text as written, which lets a test choose the letter case and the closing slash
// itself.
P<IURI> parsed(const std::wstring& text) {
    return CURI::create(String::fromWChar(text.c_str()));
}

std::wstring textOf(const IURI* uri) {
    return wideText(uri->toString());
}

// The message create raises for a missing item, with its path. The setters raise a shorter text
// without one.
std::wstring notFoundText(const std::wstring& path) {
    return L"The file '" + path + L"' was not found.";
}

// Whether the disk keeps every bit of word on the file.
bool keepsAttributes(const std::wstring& path, DWORD word) {
    // The result of this call is not looked at. What is read back decides, because a file system
    // may accept a bit and drop it. The file keeps the new attributes afterwards, and the
    // attribute tests build on that.
    SetFileAttributesW(path.c_str(), word);
    DWORD kept = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the mask test for any word, so a
    // failed read has to be ruled out first.
    return kept != INVALID_FILE_ATTRIBUTES && (kept & word) == word;
}

// A labelling GetVolumeInformationW for the drive-root names.
struct Volume {
    const wchar_t* label;
    BOOL succeeds;
};
// The fake has the signature of the Windows function and no parameter for a context, so its answer
// and the root it was asked for are kept in globals.
Volume g_volume = {L"", TRUE};
std::wstring g_askedRoot;

BOOL WINAPI fakeVolumeInformation(LPCWSTR root, LPWSTR label, DWORD labelSize, LPDWORD, LPDWORD, LPDWORD,
                                  LPWSTR, DWORD) {
    // Noted before the success check, so a failing call leaves its root here too.
    g_askedRoot = root;
    if (!g_volume.succeeds)
        return FALSE;
    // Pads the rest of the buffer with zeros. The label must be shorter than labelSize, or no
    // terminator is written.
    wcsncpy(label, g_volume.label, labelSize);
    return TRUE;
}

// Puts the fake in place for the life of the object. The former function is saved before the
// constructor body replaces it, and the destructor puts it back even when an ASSERT leaves the
// test early, so later tests ask the real volume again.
class FakeVolumeLabels {
public:
    FakeVolumeLabels() : m_saved(win32::rootVolumeInformationFunction()) {
        win32::rootVolumeInformationFunction() = &fakeVolumeInformation;
    }
    ~FakeVolumeLabels() { win32::rootVolumeInformationFunction() = m_saved; }

private:
    win32::GetVolumeInformationFunction m_saved;
};

TEST(CFileSystemFileObjectTest, DriveRootIsAFolderNamedByTheDriveWithoutALabel) {
    wchar_t label[MAX_PATH + 1] = {0};
    BOOL known = GetVolumeInformationW(L"C:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0);
    // With the label System the name is System (C:). An empty label or a failed call leaves C:
    // alone, so the test fits whatever drive the machine has.
    std::wstring expected = known && label[0] ? std::wstring(label) + L" (C:)" : L"C:";

    P<CFileSystemFileObject> root = CFileSystemFileObject::create(parsed(L"file:///C:/"));
    EXPECT_EQ(IFileObject::kFolder, root->getType());
    EXPECT_TRUE(root->isFolder());
    EXPECT_TRUE(root->mightContainFolders());
    EXPECT_EQ(expected, wideText(root->getName()));
    EXPECT_EQ(L"file:///C:/", textOf(root->getURI()));

    // The size is the device's answer as it comes, unchecked: Wine's
    // GetFileSize of the device fails and leaves its failure value.
    HANDLE device = CreateFileW(L"\\\\.\\C:", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    // Stays 0 when the device cannot be opened, and the object must then report 0 as well.
    uint64_t size = 0;
    if (device != INVALID_HANDLE_VALUE) {
        DWORD high = 0;
        DWORD low = GetFileSize(device, &high);
        // On failure the low half alone, 0xFFFFFFFF or 4294967295, is the expected size and the
        // high half is left out. Otherwise the two halves are joined.
        size = low == INVALID_FILE_SIZE ? INVALID_FILE_SIZE : (static_cast<uint64_t>(high) << 32) | low;
        CloseHandle(device);
    }
    EXPECT_EQ(size, root->getSize());
}

TEST(CFileSystemFileObjectTest, DriveRootNameFollowsTheVolumeLabel) {
    FakeVolumeLabels labels;
    // The last case has a label but a failing call. The fake then leaves the buffer untouched, and
    // the name must fall back to the drive.
    const struct {
        Volume volume;
        const wchar_t* name;
    } cases[] = {
        {{L"System", TRUE}, L"System (C:)"},
        {{L"", TRUE}, L"C:"},
        {{L"System", FALSE}, L"C:"},
    };
    for (const auto& c : cases) {
        g_volume = c.volume;
        // Cleared for each case, so that the root checked below comes from this case's call and
        // not from the one before.
        g_askedRoot.clear();
        P<CFileSystemFileObject> root = CFileSystemFileObject::create(parsed(L"file:///C:/"));
        EXPECT_EQ(c.name, wideText(root->getName())) << c.volume.label << " " << c.volume.succeeds;
        // GetVolumeInformationW needs the root with its closing backslash, so C: alone would be
        // wrong here.
        EXPECT_EQ(L"C:\\", g_askedRoot);
        EXPECT_TRUE(root->isFolder());
    }
}

TEST(CFileSystemFileObjectTest, FolderIsNamedAsTheDiskStoresItAndAnswersItsOwnURI) {
    ScratchFolder scratch;
    CreateDirectoryW(scratch.file(L"MixedCase").c_str(), nullptr);
    WIN32_FIND_DATAW windows;
    // The search returns the name as the disk stores it, so the test need not assume how this
    // machine spells its Windows folder.
    HANDLE search = FindFirstFileW(L"C:\\Windows", &windows);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    FindClose(search);

    // The closing backslash makes this a folder URI that ends in a slash, so the names in the
    // cases can be appended directly.
    std::wstring folder = textOf(uriOf(scratch.path() + L"\\"));
    const struct {
        std::wstring uri;
        std::wstring name;
    } cases[] = {
        {L"file:///C:/Windows/", windows.cFileName},
        {L"file:///C:/Windows", windows.cFileName},
        {folder + L"mixedcase/", L"MixedCase"},
        {folder + L"MIXEDCASE", L"MixedCase"},
    };
    for (const auto& c : cases) {
        P<CFileSystemFileObject> item = CFileSystemFileObject::create(parsed(c.uri));
        // The name comes from the disk entry and the URI stays as the caller wrote it. For
        // mixedcase/ the name is MixedCase, while the URI keeps its small letters and its slash.
        EXPECT_EQ(c.name, wideText(item->getName())) << c.uri;
        EXPECT_EQ(c.uri, textOf(item->getURI()));
        EXPECT_EQ(IFileObject::kFolder, item->getType()) << c.uri;
        EXPECT_TRUE(item->mightContainNonVirtualItems()) << c.uri;
    }
}

TEST(CFileSystemFileObjectTest, FileAnswersItsEntryAndKeepsACopyOfItsURI) {
    ScratchFolder scratch;
    std::wstring path = scratch.write(L"a.txt", {1, 2, 3});
    // A URI class of the tests' own, so that the checks below can tell a copy of the same class
    // from one rebuilt as another class.
    P<kivotest::CTestURI> uri = make<kivotest::CTestURI>(uriOf(path)->toString());

    P<CFileSystemFileObject> file = CFileSystemFileObject::create(uri);
    EXPECT_EQ(IFileObject::kFile, file->getType());
    EXPECT_TRUE(file->isFile());
    EXPECT_FALSE(file->isFolder());
    EXPECT_FALSE(file->mightContainFolders());
    EXPECT_FALSE(file->mightContainNonVirtualItems());
    EXPECT_EQ(L"a.txt", wideText(file->getName()));
    EXPECT_EQ(3u, file->getSize());
    P<IURI> answered = file->getURI();
    // The cast brings both sides to the same interface type before the addresses are compared.
    // They must differ, while the class and the text stay the same.
    EXPECT_NE(static_cast<IURI*>(uri.get()), answered.get());
    EXPECT_NE(nullptr, cast<kivotest::CTestURI>(answered.get()));
    EXPECT_EQ(textOf(uri), textOf(answered));
    EXPECT_EQ(L"kivo::win32::CFileSystemFileObject object", wideText(file->toString()));

    // A snapshot: the disk changing later changes no answer.
    scratch.write(L"a.txt", {1, 2, 3, 4, 5});
    // The file now holds 5 bytes, but the object still answers the 3 it read when it was created.
    EXPECT_EQ(3u, file->getSize());
}

TEST(CFileSystemFileObjectTest, MissingItemsAndWildcardNamesAreNotFound) {
    ScratchFolder scratch;
    scratch.write(L"a.txt", {1});
    CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr);
    // A search would take each of these for a wildcard and answer for a.txt or sub.
    const std::wstring names[] = {L"missing.txt", L"nowhere\\a.txt", L"a*.txt", L"a?txt", L"*",
                                  L"a<txt", L"a>txt", L"a\"txt", L"s*\\"};
    for (const std::wstring& name : names) {
        P<IURI> uri = uriOf(scratch.file(name));
        Raised raised = raisedBy([&] { CFileSystemFileObject::create(uri); });
        EXPECT_EQ(L"FileNotFoundError", raised.type) << name;
        // The expected path is the URI turned back into a native path, not the name from the list,
        // so a change made by the conversion does not upset the comparison.
        EXPECT_EQ(notFoundText(wideText(uriToNativePath(uri, false))), raised.message) << name;
    }
}

TEST(CFileSystemFileObjectTest, LongPathIsFoundThroughItsPrefix) {
    ScratchFolder scratch;
    std::wstring folder = scratch.file(std::wstring(120, L'd'));
    // The two names and the backslashes before them take 246 characters, so a scratch path of 14
    // or more reaches the limit of 260. Each name stays below the 255 characters allowed for a
    // single one.
    std::wstring path = folder + L"\\" + std::wstring(120, L'f') + L".txt";
    // The prefix lifts the length limit for the test's own calls. Without it the setup could fail
    // before the class is reached.
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    HANDLE file = CreateFileW((L"\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);

    P<IURI> uri = uriOf(path);
    // Position 0 means that the converted path starts with the prefix. If the path were too short
    // to need it, the test would prove nothing, so it stops here.
    ASSERT_EQ(0u, wideText(uriToNativePath(uri, false)).find(L"\\\\?\\"));
    P<CFileSystemFileObject> item = CFileSystemFileObject::create(uri);
    EXPECT_EQ(std::wstring(120, L'f') + L".txt", wideText(item->getName()));
    EXPECT_TRUE(item->isFile());
}

TEST(CFileSystemFileObjectTest, SizeAndTimesComeWholeFromTheEntry) {
    ScratchFolder scratch;
    std::wstring big = scratch.file(L"big.bin");
    // 5000000000 does not fit in 32 bits: it is 1 in the high half and 705032704 in the low half.
    // An object that dropped the high half would report the smaller number.
    ASSERT_TRUE(test::writeSparseFile(big, 5000000000LL));
    std::wstring old = scratch.write(L"old.txt", {1});
    ASSERT_TRUE(test::setLastWriteTime(old, test::kUnixEpochTicks));

    EXPECT_EQ(5000000000ULL, CFileSystemFileObject::create(uriOf(big))->getSize());
    // 2208988800 seconds are 25567 days, the span from the start of 1900 to the start of 1970, so
    // the object counts its microseconds from 1900.
    EXPECT_EQ(2208988800000000LL, CFileSystemFileObject::create(uriOf(old))->getModifiedTimeMicros());

    // This test sets only the write time. The other two are whatever the disk recorded, so they
    // are read from Windows and converted in the same way for the comparison.
    WIN32_FILE_ATTRIBUTE_DATA entry;
    ASSERT_TRUE(GetFileAttributesExW(old.c_str(), GetFileExInfoStandard, &entry));
    P<CFileSystemFileObject> file = CFileSystemFileObject::create(uriOf(old));
    EXPECT_EQ(win32::fileTimeToMicros(&entry.ftLastAccessTime), file->getAccessedTimeMicros());
    EXPECT_EQ(win32::fileTimeToMicros(&entry.ftCreationTime), file->getCreatedTimeMicros());
}

TEST(CFileSystemFileObjectTest, AttributeBitsAreCrossedAndOthersAreNotReported) {
    ScratchFolder scratch;
    std::wstring path = scratch.write(L"a.txt", {1});
    const struct {
        DWORD word;
        uint32_t bits;
    } cases[] = {
        {FILE_ATTRIBUTE_HIDDEN, IFileObject::kHidden},
        {FILE_ATTRIBUTE_READONLY, IFileObject::kReadOnly},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, IFileObject::kHidden | IFileObject::kReadOnly},
        {FILE_ATTRIBUTE_SYSTEM, 0},
        {FILE_ATTRIBUTE_ARCHIVE, 0},
        {FILE_ATTRIBUTE_NORMAL, 0},
    };
    for (const auto& c : cases) {
        // This call also writes the word to the file, so it has to come before the object is
        // created. Words the disk did not keep are passed over.
        if (!keepsAttributes(path, c.word))
            continue;
        // Attributes are part of the snapshot, so each case needs a new object to see the word
        // just written.
        EXPECT_EQ(c.bits, CFileSystemFileObject::create(uriOf(path))->getAttributes()) << std::hex << c.word;
    }
    // Windows refuses to delete a read-only file, so the attributes are reset at the end.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(CFileSystemFileObjectTest, SetAttributesWritesTheTwoBitsAndKeepsEveryOther) {
    ScratchFolder scratch;
    std::wstring path = scratch.write(L"a.txt", {1});
    // The probe overwrites the attributes of the file, so it must run before the starting word is
    // set below.
    bool hiddenKept = keepsAttributes(path, FILE_ATTRIBUTE_HIDDEN);
    DWORD others = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    // Hidden and read-only are set at the start, so that the first case, with no bits, has to
    // clear them and not merely leave them off.
    SetFileAttributesW(path.c_str(), others | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    // The other bits are taken as the disk kept them, not as they were asked for, with the two
    // settable ones masked out.
    DWORD kept = GetFileAttributesW(path.c_str()) & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    P<CFileSystemFileObject> file = CFileSystemFileObject::create(uriOf(path));

    const struct {
        uint32_t bits;
        DWORD word;
    } cases[] = {
        {0, 0},
        {IFileObject::kReadOnly, FILE_ATTRIBUTE_READONLY},
        {IFileObject::kHidden, FILE_ATTRIBUTE_HIDDEN},
        {IFileObject::kHidden | IFileObject::kReadOnly, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY},
        // Bits of the argument beyond the two are ignored.
        {0xFFFFFFFCu, 0},
    };
    for (const auto& c : cases) {
        if ((c.word & FILE_ATTRIBUTE_HIDDEN) && !hiddenKept)
            continue;
        file->setAttributes(c.bits);
        DWORD word = GetFileAttributesW(path.c_str());
        // The whole word is compared, so a lost system or archive bit shows up. If both were kept
        // they make 0x24, and read-only then gives 0x25.
        EXPECT_EQ(kept | c.word, word) << std::hex << c.bits;
        // The two reported bits are the lowest ones, so 0xFFFFFFFC & 3 is 0 and the object must
        // not echo the ignored bits.
        EXPECT_EQ(c.bits & 3u, file->getAttributes()) << std::hex << c.bits;
    }
    // The static form needs no object and returns the full Windows word, with the kept bits in it,
    // not the two bits of the interface.
    EXPECT_EQ(kept | FILE_ATTRIBUTE_READONLY,
              CFileSystemFileObject::setFileAttributes(uriOf(path), IFileObject::kReadOnly));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(CFileSystemFileObjectTest, SetCreatedTimeWritesTheDiskAndTheSnapshot) {
    ScratchFolder scratch;
    std::wstring path = scratch.write(L"a.txt", {1});
    P<CFileSystemFileObject> file = CFileSystemFileObject::create(uriOf(path));
    int64_t before = file->getCreatedTimeMicros();
    // The odd 1.234567 seconds show that the fraction is kept. A file time counts 100 nanosecond
    // steps, 10 to a microsecond, so nothing is rounded on the way.
    const int64_t micros = 2208988800000000LL + 1234567;

    file->setCreatedTimeMicros(micros);
    EXPECT_EQ(micros, file->getCreatedTimeMicros());
    // Wine's SetFileTime reports success and keeps no creation time.
    int64_t onDisk = CFileSystemFileObject::create(uriOf(path))->getCreatedTimeMicros();
    EXPECT_TRUE(onDisk == micros || onDisk == before) << onDisk;

    // Without backup semantics the system opens no folder for its times.
    P<CFileSystemFileObject> folder = CFileSystemFileObject::create(uriOf(scratch.path() + L"\\"));
    int64_t folderCreated = folder->getCreatedTimeMicros();
    Raised raised = raisedBy([&] { folder->setCreatedTimeMicros(micros); });
    EXPECT_EQ(L"Error", raised.type);
    EXPECT_EQ(wideText(win32::getWin32ErrorText(ERROR_ACCESS_DENIED)), raised.message);
    // The failed write must leave the snapshot as it was, so the setter may change it only after
    // the disk has taken the new time.
    EXPECT_EQ(folderCreated, folder->getCreatedTimeMicros());
}

TEST(CFileSystemFileObjectTest, SettersOfAMissingFileRaiseWithoutURIAndKeepTheSnapshot) {
    ScratchFolder scratch;
    std::wstring path = scratch.write(L"a.txt", {1});
    P<CFileSystemFileObject> file = CFileSystemFileObject::create(uriOf(path));
    int64_t created = file->getCreatedTimeMicros();
    // The file goes after the object was created, so the object still has its snapshot but the
    // setters find nothing on the disk.
    DeleteFileW(path.c_str());

    // The two member setters and the two static ones must fail alike, so all four run through the
    // same checks.
    const std::function<void()> calls[] = {
        [&] { file->setAttributes(IFileObject::kReadOnly); },
        [&] { file->setCreatedTimeMicros(0); },
        [&] { CFileSystemFileObject::setFileAttributes(uriOf(path), 0); },
        [&] { CFileSystemFileObject::setFileCreationTime(uriOf(path), 0); },
    };
    for (const auto& call : calls) {
        Raised raised = raisedBy(call);
        EXPECT_EQ(L"FileNotFoundError", raised.type);
        EXPECT_EQ(L"The file was not found.", raised.message);
    }
    // Read-only was asked for above but never reached the disk, so the object must still report no
    // bits, and its old creation time in place of 0.
    EXPECT_EQ(0u, file->getAttributes());
    EXPECT_EQ(created, file->getCreatedTimeMicros());
}

TEST(CFileSystemFileObjectTest, TypeNameAndIconsComeFromTheShellServices) {
    ScratchFolder scratch;
    P<IURI> uri = uriOf(scratch.write(L"a.txt", {1}));
    P<CFileSystemFileObject> file = CFileSystemFileObject::create(uri);

    // Whether .txt has a registered type depends on the machine. If there is none, the file's type
    // name must be a null text.
    P<IFileType> type = getGlobalInstance<IFileTypesManager>()->getFileTypeFromExtension(String(".txt"));
    String name = file->getTypeName();
    if (type)
        EXPECT_EQ(wideText(type->getDisplayName()), wideText(name));
    else
        EXPECT_TRUE(name->isNull());

    for (bool open : {false, true}) {
        P<IURI> shell = win32::CFileSystem::getShellIconURI(uri, open);
        P<IURI> icon = file->getIconURI(open);
        // The shell may have no icon to offer. Both sides then read (none) and agree, while an
        // icon on one side only fails the check.
        EXPECT_EQ(shell ? textOf(shell) : L"(none)", icon ? textOf(icon) : L"(none)") << open;
    }
}

} // namespace
