// The folder cursor over scratch folders: which entries it lists, the URIs
// it builds for them, what it refuses as a pattern, and its setters.
#include "kivo/win32/CFileSystemFolderCursor.h"

#include "kivo/CException.h"
#include "kivo/CURI.h"
#include "kivo/IPathes.h"
#include "kivo/IURI.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/CFileSystemFileObject.h"

#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/UriAnswers.h"
#include "kivo/win32/DiskEntrySetup.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::Raised;
using kivo::test::raisedBy;
using kivo::test::wideText;
using kivo::win32::CFileSystemFolderCursor;

namespace {

// The path is converted as it stands, so a folder passed without a trailing backslash gives a URI
// without a final slash. One test below depends on that form.
P<IURI> uriOf(const std::wstring& path) {
    return nativePathToUri(String::fromWChar(path.c_str()));
}

// Expects a path without a trailing backslash. The one added here becomes the final slash of the
// URI, which makes items resolve below the folder instead of beside it.
P<IURI> folderUriOf(const std::wstring& path) {
    return uriOf(path + L"\\");
}

std::wstring textOf(const IURI* uri) {
    return wideText(uri->toString());
}

// "name uri" of every item, sorted, since the search's order is the system's.
std::vector<std::wstring> listing(IFileObjectCursor* cursor) {
    std::vector<std::wstring> items;
    // A new cursor stands before its first entry, so next() has to succeed before any getter is
    // asked.
    while (cursor->next())
        items.push_back(wideText(cursor->getName()) + L" " + textOf(cursor->getURI()));
    std::sort(items.begin(), items.end());
    return items;
}

// The cursor is a temporary that lives until the return expression is finished, long enough for
// the other overload to drain it through a plain pointer.
std::vector<std::wstring> listing(const IURI* folder, const String& pattern) {
    return listing(CFileSystemFolderCursor::create(folder, pattern));
}

// a b#.txt, c.TXT, notes.md and the folder sub holding inner.bin and deeper/.
class CFileSystemFolderCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.write(L"a b#.txt", {1, 2, 3});
        // The upper-case extension and the zero length are both deliberate: "*.txt" has to find
        // this file too, and an empty file has to be listed like any other.
        scratch.write(L"c.TXT", {});
        scratch.write(L"notes.md", {1});
        CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr);
        // Items inside sub must never show up in a listing of the scratch folder itself, which
        // shows that the cursor goes one level deep.
        scratch.write(L"sub\\inner.bin", {1, 2});
        CreateDirectoryW(scratch.file(L"sub\\deeper").c_str(), nullptr);
        // Ends with a slash, so the tests form an expected URI by appending the escaped name
        // directly.
        folder = textOf(folderUriOf(scratch.path()));
    }

    ScratchFolder scratch;
    std::wstring folder;
};

TEST_F(CFileSystemFolderCursorTest, ListsEveryItemWithoutDotEntriesAndResolvesTheirURIs) {
    // Kept in the sorted order that listing() returns. A space becomes %20 and # becomes %23 in
    // the URI while the name stays raw, and only the folder's URI ends with a slash.
    std::vector<std::wstring> expected = {
        L"a b#.txt " + folder + L"a%20b%23.txt",
        L"c.TXT " + folder + L"c.TXT",
        L"notes.md " + folder + L"notes.md",
        L"sub " + folder + L"sub/",
    };
    // The null string and the empty text both list everything.
    EXPECT_EQ(expected, listing(folderUriOf(scratch.path()), String(nullptr)));
    EXPECT_EQ(expected, listing(folderUriOf(scratch.path()), String()));
    EXPECT_EQ(expected, listing(folderUriOf(scratch.path()), String("*")));
}

TEST_F(CFileSystemFolderCursorTest, AFolderURIWithoutItsSlashResolvesItemsAgainstTheParent) {
    std::wstring parent = folder.substr(0, folder.rfind(L'/', folder.size() - 2) + 1);
    std::vector<std::wstring> items = listing(uriOf(scratch.path()), String(nullptr));
    ASSERT_EQ(4u, items.size());
    // The entries still come from the scratch folder; only the base of their URIs moves up. Index
    // 2 is notes.md because the listing is sorted and two names come before it.
    EXPECT_EQ(L"notes.md " + parent + L"notes.md", items[2]);
}

TEST_F(CFileSystemFolderCursorTest, EmptyAndMissingFoldersListNothing) {
    CreateDirectoryW(scratch.file(L"empty").c_str(), nullptr);
    const P<IURI> folders[] = {
        folderUriOf(scratch.file(L"empty")),
        folderUriOf(scratch.file(L"missing")),
        folderUriOf(scratch.file(L"missing\\deeper")),
        // No native path: not the root of the current drive.
        CURI::create(String("shellid:/")),
    };
    // next() is called twice because a finished cursor has to stay finished. A missing folder
    // counts as an empty one and raises nothing.
    for (const P<IURI>& f : folders) {
        P<CFileSystemFolderCursor> cursor = CFileSystemFolderCursor::create(f, String(nullptr));
        EXPECT_FALSE(cursor->next()) << textOf(f);
        EXPECT_FALSE(cursor->next()) << textOf(f);
    }
    EXPECT_TRUE(listing(folderUriOf(scratch.path()), String("*.none")).empty());
}

TEST_F(CFileSystemFolderCursorTest, PatternSelectsItemsAndSubFolderCursorsListEverything) {
    // Matching ignores case, so "*.txt" also takes c.TXT.
    std::vector<std::wstring> expected = {L"a b#.txt " + folder + L"a%20b%23.txt", L"c.TXT " + folder + L"c.TXT"};
    EXPECT_EQ(expected, listing(folderUriOf(scratch.path()), String("*.txt")));

    // Neither deeper nor inner.bin begins with s, so seeing both in the inner listing shows that
    // the pattern is not handed on to the sub-folder cursor.
    P<CFileSystemFolderCursor> cursor = CFileSystemFolderCursor::create(folderUriOf(scratch.path()), String("s*"));
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(L"sub", wideText(cursor->getName()));
    std::vector<std::wstring> inner = {L"deeper " + folder + L"sub/deeper/", L"inner.bin " + folder + L"sub/inner.bin"};
    EXPECT_EQ(inner, listing(cursor->createSubFolderCursor()));
    // Draining the inner cursor must not disturb the outer search, which ends here because sub was
    // its only match.
    EXPECT_FALSE(cursor->next());
}

TEST_F(CFileSystemFolderCursorTest, PatternsThatLeaveTheFolderAreRefused) {
    // These cover the parent folder, a child folder with either separator, an absolute path, a
    // path relative to a drive, and the two dot names, which hold no separator at all.
    const wchar_t* patterns[] = {L"..\\*", L"sub\\*", L"sub/*", L"C:\\Windows\\*", L"C:*", L".", L".."};
    for (const wchar_t* pattern : patterns) {
        Raised raised = raisedBy([&] { CFileSystemFolderCursor::create(folderUriOf(scratch.path()), String(pattern)); });
        // A find result of 0 means that the message starts with this text. It names the
        // constructor, so the pattern is refused while the cursor is being created and before any
        // search can be stepped.
        EXPECT_EQ(0u, raised.message.find(L"An invalid argument was passed to method "
                                          L"'kivo::win32::CFileSystemFolderCursor::CFileSystemFolderCursor'"))
            << pattern << ": " << raised.message;
        EXPECT_NE(std::wstring::npos, raised.message.find(pattern)) << pattern;
    }
}

TEST_F(CFileSystemFolderCursorTest, ItemAnswersItsEntry) {
    // The size lies above 2^32 = 4294967296. A getter that used only the low 32 bits would answer
    // 705032704 here.
    ASSERT_TRUE(test::writeSparseFile(scratch.file(L"big.bin"), 5000000000LL));
    ASSERT_TRUE(test::setLastWriteTime(scratch.file(L"big.bin"), test::kUnixEpochTicks));

    P<CFileSystemFolderCursor> cursor = CFileSystemFolderCursor::create(folderUriOf(scratch.path()), String(nullptr));
    int seen = 0;
    while (cursor->next()) {
        std::wstring name = wideText(cursor->getName());
        // sub is the only folder in the scratch folder, so each folder question below must answer
        // exactly isSub.
        bool isSub = name == L"sub";
        EXPECT_EQ(isSub ? IFileObject::kFolder : IFileObject::kFile, cursor->getType()) << name;
        EXPECT_EQ(isSub, cursor->isFolder()) << name;
        EXPECT_EQ(!isSub, cursor->isFile()) << name;
        EXPECT_EQ(isSub, cursor->mightContainFolders()) << name;
        EXPECT_EQ(isSub, cursor->mightContainNonVirtualItems()) << name;
        EXPECT_TRUE(cursor->getTypeName()->isNull()) << name;
        // Windows marks sub with its directory attribute, yet the answer is 0 for it as well:
        // being a folder is told by getType() and not by the attributes.
        EXPECT_EQ(0u, cursor->getAttributes()) << name;
        for (bool open : {false, true}) {
            P<IURI> shell = win32::CFileSystem::getShellIconURI(cursor->getURI(), open);
            P<IURI> icon = cursor->getIconURI(open);
            // Either side may have no icon. Writing that as "(none)" makes a null on one side
            // alone fail the comparison without dereferencing it.
            EXPECT_EQ(shell ? textOf(shell) : L"(none)", icon ? textOf(icon) : L"(none)") << name;
        }
        if (name == L"big.bin") {
            EXPECT_EQ(5000000000ULL, cursor->getSize());
            EXPECT_EQ(2208988800000000LL, cursor->getModifiedTimeMicros());
        }
        if (name == L"a b#.txt")
            EXPECT_EQ(3u, cursor->getSize());
        ++seen;
    }
    // Four items from SetUp and big.bin. The count also guards against a cursor that lists nothing
    // and so skips the checks in the loop.
    EXPECT_EQ(5, seen);
}

TEST_F(CFileSystemFolderCursorTest, SubFolderCursorOfAFileIsRefused) {
    P<CFileSystemFolderCursor> cursor = CFileSystemFolderCursor::create(folderUriOf(scratch.path()), String("notes.md"));
    // The cursor must stand on an entry first, so that the refusal below is about notes.md being a
    // file and not about a missing current item.
    ASSERT_TRUE(cursor->next());
    Raised raised = raisedBy([&] { cursor->createSubFolderCursor(); });
    EXPECT_EQ(L"Error", raised.type);
    EXPECT_EQ(L"The file object is not a folder.", raised.message);
}

TEST_F(CFileSystemFolderCursorTest, SettersChangeTheItemOnDiskAndTheCurrentEntry) {
    std::wstring path = scratch.file(L"notes.md");
    P<CFileSystemFolderCursor> cursor = CFileSystemFolderCursor::create(folderUriOf(scratch.path()), String("notes.md"));
    ASSERT_TRUE(cursor->next());

    // The getter is asked again without another next(), so the setter has to update the cursor's
    // current entry as well as the file. The Windows call checks the disk side independently.
    cursor->setAttributes(IFileObject::kReadOnly);
    EXPECT_EQ(IFileObject::kReadOnly, cursor->getAttributes());
    EXPECT_NE(0u, GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Clearing the flag also matters for the later step, since DeleteFileW refuses a read-only
    // file.
    cursor->setAttributes(0);
    EXPECT_EQ(0u, GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);

    // The odd 42 microseconds show that the time is not rounded to milliseconds or seconds on its
    // way through the setter and getter.
    const int64_t micros = 2208988800000000LL + 42;
    cursor->setCreatedTimeMicros(micros);
    EXPECT_EQ(micros, cursor->getCreatedTimeMicros());

    // The file vanishes behind the cursor's back, so the next setter fails on the disk. The
    // current entry must then keep the 0 set earlier and not take on the refused value.
    DeleteFileW(path.c_str());
    Raised raised = raisedBy([&] { cursor->setAttributes(IFileObject::kReadOnly); });
    EXPECT_EQ(L"FileNotFoundError", raised.type);
    EXPECT_EQ(L"The file was not found.", raised.message);
    EXPECT_EQ(0u, cursor->getAttributes());
}

// Names a disk can hold with every class of character a URI escapes or
// keeps, and a seeded set of random ones.
std::vector<std::wstring> diskNames() {
    // "%41%25" already looks escaped and must still be treated as plain characters. The longest
    // name has 200 + 4 = 204 characters, which stays below the 255 that Windows allows for one
    // name.
    std::vector<std::wstring> names = {
        L"a b#.txt", L"100% sure", L"%41%25", L"caf\u00E9.txt", L"\u65E5\u672C.txt", L"\U0001F600.png",
        L"x;y=z&w+v$,@.txt", L"[b] {c} ^`~!'()-_", L"...dots", L".hidden", L"a.b.c", L"noext",
        std::wstring(200, L'n') + L".txt",
    };
    // The seed is fixed and the sequence of std::mt19937 is set by the C++ standard, so a failing
    // name comes back on every run.
    std::mt19937 random(57);
    // Holds none of the characters Windows forbids in a file name, such as the colon, the
    // asterisk, the question mark and both slashes.
    const std::wstring pool = L"ab Z09.%#;=&+$,@[]{}^`~!'()-_\u00E9\u00FF\u0100\u65E5";
    for (int i = 0; i < 40; ++i) {
        std::wstring name = L"r" + std::to_wstring(i);
        // Adds 1 to 10 characters. The emoji needs two wchar_t units on Windows, so it is appended
        // as a whole string; picking single units from the pool could split the pair.
        for (int length = 1 + static_cast<int>(random() % 10); length > 0; --length)
            name += random() % 6 == 0 ? std::wstring(L"\U0001F600") : std::wstring(1, pool[random() % pool.size()]);
        // The closing x keeps a name from ending in a space or a dot, which Windows would strip,
        // so that the name on disk would differ from the one in the list.
        names.push_back(name + L"x");
    }
    return names;
}

// Every listed item's URI against the item's name resolved the general way.
int expectURIsAgreeWithResolvedNames(IFileObjectCursor* cursor, const IURI* folder) {
    CURI base(folder);
    int seen = 0;
    while (cursor->next()) {
        String name = cursor->getName();
        // The cursor's URI for a folder ends with a slash, so the name needs one as well before
        // the two can agree.
        if (cursor->isFolder())
            name = name + L"/";
        // Built from the raw name and not parsed as URI text, so a % or # counts as part of the
        // name and gets escaped.
        P<CURI> resolved = CURI::createFromParts(nullptr, name);
        resolved->makeAbsolute(&base);
        EXPECT_EQ(kivotest::everyAnswer(*resolved), kivotest::everyAnswer(*cursor->getURI())) << textOf(folder);
        ++seen;
    }
    // The caller needs the count, because an empty listing would pass without a single comparison.
    return seen;
}

TEST(CFileSystemFolderCursorURIs, AgreeWithTheResolvedNamesOfARealFolder) {
    ScratchFolder scratch;
    // The folder's own name needs escaping too, so the base of the inner URIs is put to the test
    // along with the item names.
    const std::wstring inner = L"f o%#\u00E9\U0001F600";
    std::vector<std::wstring> names = diskNames();
    CreateDirectoryW(scratch.file(inner).c_str(), nullptr);
    CreateDirectoryW(scratch.file(L"sub dir#1").c_str(), nullptr);
    for (const std::wstring& name : names) {
        scratch.write(name, {});
        scratch.write(inner + L"\\" + name, {});
    }
    const std::wstring innerPath = scratch.file(inner);
    // Each folder comes in three forms: with its final slash, without it, and parsed again from
    // its own text. Without the slash the items resolve against the parent, and the cursor has to
    // agree there as well.
    const P<IURI> listed[] = {
        folderUriOf(scratch.path()),
        uriOf(scratch.path()),
        CURI::create(folderUriOf(scratch.path())->toString()),
        folderUriOf(innerPath),
        uriOf(innerPath),
        CURI::create(folderUriOf(innerPath)->toString()),
    };
    for (const P<IURI>& folder : listed) {
        int seen = expectURIsAgreeWithResolvedNames(CFileSystemFolderCursor::create(folder, String(nullptr)), folder);
        // The outer folder also holds two folders, so it lists more than the names. The inner one
        // holds just the files, and a duplicate in diskNames() would overwrite its twin and make
        // the count fall short.
        EXPECT_LE(static_cast<int>(names.size()), seen) << textOf(folder);
    }

    // A sub-folder cursor lists against the URI its folder item made.
    P<CFileSystemFolderCursor> cursor = CFileSystemFolderCursor::create(folderUriOf(scratch.path()), String(L"f o*"));
    ASSERT_TRUE(cursor->next());
    // Taken while the cursor stands on the folder, this URI serves as the base against which the
    // sub-folder cursor's items are checked.
    P<IURI> innerURI = cursor->getURI();
    EXPECT_LE(static_cast<int>(names.size()),
              expectURIsAgreeWithResolvedNames(cursor->createSubFolderCursor(), innerURI));
}

} // namespace
