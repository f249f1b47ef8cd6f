/*
 * Exercises the global ISystem with real files in a scratch folder and with a fake "wpd" file
 * system that records the calls it gets. Paths become URIs, go through the system object, and the
 * outcome is then read back directly from the disk or from the fake's call list. The tests cover
 * queries, moves, copies, deletes, name repair, URI mapping, local copies and temporary files. The
 * global factory is cleaned before and after each test, so registered file systems and created
 * objects do not carry over.
 */
#include "kivo/win32/CSystem.h"

#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/ILocalCopyProgressListener.h"
#include "kivo/IStreamManager.h"
#include "kivo/NativePath.h"

#include "kivo/CFakeFileSystem.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::wideText;
using kivotest::CFakeFileSystem;

namespace {

class CSystemFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleaning first gives the test a newly made ISystem even if other code in the process has
        // already used the global factory. The hub must be fetched after it, not before.
        CGlobalObjFactory::getFactory().cleanup();
        hub = getGlobalInstance<ISystem>();
    }
    void TearDown() override {
        // The fixture's own reference is dropped before the factory is cleaned, so the system
        // object is not kept alive past the cleanup by this member.
        hub = nullptr;
        CGlobalObjFactory::getFactory().cleanup();
    }

    P<IURI> uriOf(const std::wstring& path) { return toUri(String(path.c_str())); }
    // The added backslash is what makes the result a folder URI. uriOf leaves the path as it is,
    // so the same directory can be passed in either form.
    P<IURI> folderUriOf(const std::wstring& path) { return toUri(String((path + L"\\").c_str())); }
    static P<IURI> parse(const wchar_t* text) { return P<IURI>(CURI::create(String(text))); }
    // A null URI becomes the text "(null)", which lets table tests compare a missing result in the
    // same way as a real one.
    static std::wstring textOf(const P<IURI>& uri) { return uri ? wideText(uri->toString()) : L"(null)"; }

    // A "wpd" file system and stream factory joined to the global managers.
    P<CFakeFileSystem> device() {
        // One object plays both parts: the file system manager finds it for file operations, and
        // the stream manager for opening its content. Call this inside a test, after SetUp, or the
        // cleanup there would come after the registration.
        P<CFakeFileSystem> fake = make<CFakeFileSystem>(L"wpd");
        getGlobalInstance<IFileSystemManager>()->addFileSystem(fake.get());
        getGlobalInstance<IStreamManager>()->addStreamFactory(fake.get());
        return fake;
    }

    ScratchFolder folder;
    P<ISystem> hub;
};

// Keeps each progress report as a pair of bytes done and bytes in total, and answers true so that
// the operation goes on.
struct RecordingProgress : CObject, virtual ICopyFileProgressListener {
    std::vector<std::pair<int64_t, int64_t>> reports;
    bool onProgress(int64_t done, int64_t total) override {
        reports.emplace_back(done, total);
        return true;
    }
};

} // namespace

TEST_F(CSystemFilesTest, TellsFilesFromFoldersWhateverTheirForm) {
    std::wstring file = folder.write(L"a.txt", {1});
    std::wstring sub = folder.file(L"sub");
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    std::wstring longFolder = folder.path();
    // Each round adds 41 characters, a backslash and 40 letters. A scratch path of 60 would grow
    // to 101, 142, 183, 224 and 265, and the loop then stops. The prefix is needed because
    // CreateDirectoryW refuses plain paths of about MAX_PATH, and each level must exist before the
    // next one.
    while (longFolder.size() < 260) {
        longFolder += L"\\" + std::wstring(40, L'f');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + longFolder).c_str(), nullptr));
    }

    // A directory counts as a folder with or without the trailing slash and never as a file. The
    // last row is neither, as nothing exists there.
    struct Case {
        P<IURI> uri;
        bool file;
        bool folder;
    } cases[] = {
        {uriOf(file), true, false},
        {uriOf(sub), false, true},
        {folderUriOf(sub), false, true},
        {parse(L"file:///C:/"), false, true},
        {folderUriOf(longFolder), false, true},
        {uriOf(longFolder), false, true},
        {uriOf(folder.file(L"missing")), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hub->FileExists(c.uri), c.file) << textOf(c.uri);
        EXPECT_EQ(hub->FolderExists(c.uri), c.folder) << textOf(c.uri);
    }
}

TEST_F(CSystemFilesTest, SizeIsThatOfTheNamedEntryOnly) {
    std::wstring file = folder.write(L"ab.bin", {1, 2, 3, 4, 5});
    EXPECT_EQ(hub->getFileSize(uriOf(file)), 5u);
    // A folder is no error here; it simply has size 0, unlike a missing entry, which throws.
    EXPECT_EQ(hub->getFileSize(folderUriOf(folder.path())), 0u);
    EXPECT_THROW(hub->getFileSize(uriOf(folder.file(L"none.bin"))), CFileNotFoundError);
    // Wildcards are part of the name, not a search for another file.
    EXPECT_THROW(hub->getFileSize(uriOf(folder.file(L"a*.bin"))), CFileNotFoundError);
    EXPECT_THROW(hub->getFileSize(uriOf(folder.file(L"a?.bin"))), CFileNotFoundError);
}

TEST_F(CSystemFilesTest, MoveReportsTheSizeBeforeAndAfterAndReplacesOnlyWhenAsked) {
    std::wstring source = folder.write(L"source.bin", {1, 2, 3});
    std::wstring target = folder.write(L"target.bin", {9});
    P<RecordingProgress> progress = make<RecordingProgress>();

    // The error names both URIs in full, and the old byte 9 must still be in the target after the
    // refusal.
    try {
        hub->MoveFileWithProgress(uriOf(source), uriOf(target), false, progress);
        ADD_FAILURE() << "moved onto an existing file without overwrite";
    } catch (const CFileError& error) {
        EXPECT_EQ(wideText(error.getMessage()),
                  L"Error moving file '" + textOf(uriOf(source)) + L"' to '" + textOf(uriOf(target)) + L"'.");
    }
    EXPECT_EQ(ScratchFolder::read(target), (std::vector<uint8_t>{9}));

    // Whatever the refused move may have reported is thrown away, so the next comparison sees one
    // move only.
    progress->reports.clear();
    hub->MoveFileWithProgress(uriOf(source), uriOf(target), true, progress);
    // Three bytes are moved, so the listener hears 0 of 3 before the move and 3 of 3 after it,
    // with no steps between.
    EXPECT_EQ(progress->reports, (std::vector<std::pair<int64_t, int64_t>>{{0, 3}, {3, 3}}));
    EXPECT_FALSE(ScratchFolder::exists(source));
    EXPECT_EQ(ScratchFolder::read(target), (std::vector<uint8_t>{1, 2, 3}));

    progress->reports.clear();
    // The source went away with the previous move. Its absence must be found before the first
    // report, so the listener hears nothing.
    EXPECT_THROW(hub->MoveFileWithProgress(uriOf(source), uriOf(target), true, progress), CFileNotFoundError);
    EXPECT_TRUE(progress->reports.empty());
}

TEST_F(CSystemFilesTest, FailedMoveWithOverwriteKeepsTheOldTarget) {
    std::wstring source = folder.write(L"held.bin", {1, 2, 3});
    std::wstring target = folder.write(L"old.bin", {7, 7});
    // An opener that shares no deleting keeps the source from being moved.
    HANDLE held = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Overwrite is allowed, yet the move fails on the held source. The target must not have been
    // deleted in advance, or its two bytes would be lost with nothing to replace them.
    EXPECT_THROW(hub->MoveFile(uriOf(source), uriOf(target), true), CFileError);
    CloseHandle(held);
    EXPECT_EQ(ScratchFolder::read(target), (std::vector<uint8_t>{7, 7}));
    EXPECT_TRUE(ScratchFolder::exists(source));
}

TEST_F(CSystemFilesTest, FolderMoveReplacesAnExistingFolderOnlyWhenAsked) {
    std::wstring source = folder.file(L"from");
    std::wstring target = folder.file(L"to");
    ASSERT_TRUE(CreateDirectoryW(source.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    folder.write(L"from\\new.txt", {1});
    folder.write(L"to\\old.txt", {2});

    // Without overwrite an existing target folder is an error, and its content stays.
    EXPECT_THROW(hub->MoveFolder(folderUriOf(source), folderUriOf(target), false), CFileError);
    EXPECT_TRUE(ScratchFolder::exists(folder.file(L"to\\old.txt")));

    // Overwriting replaces the folder as a whole and does not merge: new.txt arrives and old.txt
    // is gone.
    hub->MoveFolder(folderUriOf(source), folderUriOf(target), true);
    EXPECT_FALSE(ScratchFolder::exists(source));
    EXPECT_TRUE(ScratchFolder::exists(folder.file(L"to\\new.txt")));
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"to\\old.txt")));
    // Nothing of the replaced folder is left beside it.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder.path() + L"\\*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        // Passes over the "." and ".." entries that the search also returns.
        if (entry.cFileName[0] != L'.')
            names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"to"}));

    // The source no longer exists. Even with overwrite allowed, the call has to fail without
    // having removed the target folder first.
    EXPECT_THROW(hub->MoveFolder(folderUriOf(source), folderUriOf(target), true), CFileError);
    EXPECT_TRUE(ScratchFolder::exists(folder.file(L"to\\new.txt")));
}

TEST_F(CSystemFilesTest, OtherSchemesGoToTheFileSystemManager) {
    P<CFakeFileSystem> fake = device();
    fake->addItem(L"/DCIM/a.jpg", L"a.jpg", {1, 2});
    std::wstring local = folder.write(L"local.jpg", {5});

    // The target belongs to the fake, so the move reaches it as a copyFile call that carries both
    // URIs unchanged, including the fragment "#dev". Only the first recorded call is checked.
    hub->MoveFile(uriOf(local), parse(L"wpd:///DCIM/b.jpg#dev"), false);
    ASSERT_FALSE(fake->calls.empty());
    EXPECT_EQ(fake->calls.front(), L"copyFile " + textOf(uriOf(local)) + L" wpd:///DCIM/b.jpg#dev");

    fake->calls.clear();
    EXPECT_TRUE(hub->FileExists(parse(L"wpd:///DCIM/a.jpg")));
    EXPECT_EQ(hub->getFileSize(parse(L"wpd:///DCIM/a.jpg")), 2u);
    // The first delete removes the item and answers true. The second finds nothing and answers
    // false instead of throwing.
    EXPECT_TRUE(hub->DeleteFile(parse(L"wpd:///DCIM/a.jpg")));
    EXPECT_FALSE(hub->DeleteFile(parse(L"wpd:///DCIM/a.jpg")));
    EXPECT_TRUE(hub->CreateFolder(parse(L"wpd:///DCIM/new/"), false));
    EXPECT_EQ(fake->calls.back(), L"createFolder wpd:///DCIM/new/");
    // The fixture joins no file system for "mtp", so the copy has nobody to carry it out and
    // throws.
    EXPECT_THROW(hub->CopyFile(parse(L"mtp:///a.jpg"), parse(L"mtp:///b.jpg"), false), CException);
}

TEST_F(CSystemFilesTest, CopiesGoToTheDiskOrThroughStreamsFromOtherFileSystems) {
    std::wstring source = folder.write(L"copy-me.bin", {4, 5, 6});
    std::wstring target = folder.file(L"copied.bin");
    hub->CopyFile(uriOf(source), uriOf(target), false);
    EXPECT_EQ(ScratchFolder::read(target), (std::vector<uint8_t>{4, 5, 6}));
    // The first copy created the target, so repeating it without overwrite must fail.
    EXPECT_THROW(hub->CopyFile(uriOf(source), uriOf(target), false), CFileError);

    P<CFakeFileSystem> fake = device();
    fake->addItem(L"/DCIM/a.jpg", L"a.jpg", std::vector<uint8_t>(100000, 3));
    std::wstring fromDevice = folder.file(L"from-device.jpg");
    P<RecordingProgress> progress = make<RecordingProgress>();
    hub->CopyFile(parse(L"wpd:///DCIM/a.jpg"), uriOf(fromDevice), false, progress);
    EXPECT_EQ(ScratchFolder::read(fromDevice).size(), 100000u);
    // Only the last report is fixed, at 100000 of 100000. How many come before it depends on how
    // the stream is cut into pieces.
    EXPECT_EQ(progress->reports.back(), (std::pair<int64_t, int64_t>{100000, 100000}));

    // Answers false to its first report, which asks the copy to stop. Stopping is not an error:
    // CopyFile returns normally, and no partial file remains.
    struct Stopping : CObject, virtual ICopyFileProgressListener {
        bool onProgress(int64_t, int64_t) override { return false; }
    };
    std::wstring stopped = folder.file(L"stopped.jpg");
    hub->CopyFile(parse(L"wpd:///DCIM/a.jpg"), uriOf(stopped), false, make<Stopping>());
    EXPECT_FALSE(ScratchFolder::exists(stopped));

    EXPECT_TRUE(hub->DeleteFile(uriOf(target)));
    EXPECT_FALSE(hub->DeleteFile(uriOf(target)));
}

TEST_F(CSystemFilesTest, EmptyURIsAreRefusedOrPassedOnAsEachDeleteSays) {
    // An empty URI is an object without content, different from a null pointer. The plain deletes
    // answer false for it, and DeleteFile does so for null as well.
    P<IURI> empty = P<IURI>(CURI::create());
    ASSERT_TRUE(empty->isEmpty());
    EXPECT_FALSE(hub->DeleteFile(empty));
    EXPECT_FALSE(hub->DeleteFolder(empty));
    EXPECT_FALSE(hub->DeleteNonEmptyFolder(empty));
    EXPECT_FALSE(hub->DeleteFile(nullptr));
    // The recycle-bin forms hand it on, and the disk answers false.
    EXPECT_FALSE(hub->DeleteFileToRecycleBin(empty));
    EXPECT_FALSE(hub->DeleteFolderToRecycleBin(empty));
}

TEST_F(CSystemFilesTest, OnlyTheRecycleBinIsARecycleBin) {
    // isRecycleBin belongs to the Windows interface and not to ISystem, so the hub is cast first.
    // The assertion stops the test before a null pointer is used.
    win32::IWin32System* windows = cast<win32::IWin32System>(hub.get());
    ASSERT_NE(windows, nullptr);
    // An ordinary folder, a path that does not exist and a URI of another scheme all get a plain
    // false, without an exception.
    EXPECT_FALSE(windows->isRecycleBin(folderUriOf(folder.path())));
    EXPECT_FALSE(windows->isRecycleBin(uriOf(folder.file(L"missing"))));
    EXPECT_FALSE(windows->isRecycleBin(parse(L"wpd:///DCIM/")));
}

TEST_F(CSystemFilesTest, InvalidCharactersAreReplacedEscapedOrDropped) {
    // Spaces at both ends are trimmed, but a leading tab counts as an invalid character: "\tab"
    // becomes "_ab". For " a<b.txt " the replacement decides between "a_b.txt", "a%3Cb.txt" with
    // null and "ab.txt" with an empty string. In a path the slashes stay, backslashes are
    // replaced, and driveColon spares only the colon of a leading drive, so "C:/x:y" becomes
    // "C:/x_y".
    struct Case {
        const wchar_t* text;
        const wchar_t* replacement;  // null: percent escapes
        bool path;
        bool driveColon;
        const wchar_t* expected;
    } cases[] = {
        {L" a<b.txt ", L"_", false, false, L"a_b.txt"},
        {L" a<b.txt ", nullptr, false, false, L"a%3Cb.txt"},
        {L" a<b.txt ", L"", false, false, L"ab.txt"},
        {L"a\tb", L"_", false, false, L"a_b"},
        {L"\tab", L"_", false, false, L"_ab"},
        {L"a/b\\c:d\"e|f?g*h>\x7f", L"-", false, false, L"a-b-c-d-e-f-g-h--"},
        {L"/C:/x|y", L"_", true, true, L"/C:/x_y"},
        {L"/C:/x|y", L"_", true, false, L"/C_/x_y"},
        {L"C:/x:y", L"_", true, true, L"C:/x_y"},
        {L"/a\\b", L"_", true, true, L"/a_b"},
        {L"   ", L"_", false, false, L""},
    };
    for (const Case& c : cases) {
        // Null and empty replacements mean different things, escaping and dropping, so a null in
        // the table must reach the call as a null String and not as an empty one.
        String replacement = c.replacement ? String(c.replacement) : String(nullptr);
        String fixed = c.path ? hub->FixInvalidCharsInPath(String(c.text), replacement, c.driveColon)
                              : hub->FixInvalidCharsInFilename(String(c.text), replacement);
        EXPECT_EQ(wideText(fixed), c.expected) << c.text;
    }
}

TEST_F(CSystemFilesTest, URIsMoveFromTheSourceFolderOntoTheDestination) {
    // The part of the URI below the source folder is appended to the destination: "a/b.txt" from
    // C:/src/ lands at D:/dst/a/b.txt. Both folders need their trailing slash, or the result is
    // null. A null source takes a relative URI as it is. On the way to disk "%3C" turns into "_3C"
    // and "%25" into "_". A fragment of the destination stays at the end, behind the appended
    // path.
    struct Case {
        const wchar_t* uri;
        const wchar_t* source;
        const wchar_t* destination;
        const wchar_t* expected;
    } cases[] = {
        {L"file:///C:/src/a/b.txt", L"file:///C:/src/", L"file:///D:/dst/", L"file:///D:/dst/a/b.txt"},
        {L"file:///C:/src/a/b.txt", L"file:///C:/src", L"file:///D:/dst/", nullptr},
        {L"file:///C:/src/a/b.txt", L"file:///C:/src/", L"file:///D:/dst", nullptr},
        // Beside the source folder is outside it: no place below the destination.
        {L"file:///C:/other/b.txt", L"file:///C:/src/", L"file:///D:/dst/", nullptr},
        {L"http://host/b.txt", L"file:///C:/src/", L"file:///D:/dst/", nullptr},
        {L"a/b.txt", nullptr, L"file:///D:/dst/", L"file:///D:/dst/a/b.txt"},
        {L"a/b.txt", L"src/", L"dst/", nullptr},
        {L"wpd:///DCIM/x%3Cy/p%25q.jpg", L"wpd:///DCIM/", L"file:///D:/dst/", L"file:///D:/dst/x_3Cy/p_q.jpg"},
        {L"file:///C:/src/a/b.txt", L"file:///C:/src/", L"wpd:///Phone/#device7",
         L"wpd:///Phone/a/b.txt#device7"},
    };
    for (const Case& c : cases) {
        P<IURI> source = c.source ? parse(c.source) : nullptr;
        P<IURI> moved = hub->convertUriFromSourceToDestinationFolder(parse(c.uri), source, parse(c.destination));
        EXPECT_EQ(textOf(moved), c.expected ? c.expected : L"(null)") << c.uri << L" from " << (c.source ? c.source : L"-");
    }
    // An empty URI has no place below any source, so the result is null as well.
    EXPECT_EQ(hub->convertUriFromSourceToDestinationFolder(P<IURI>(CURI::create()), parse(L"file:///C:/"),
                                                           parse(L"file:///D:/"))
                  .get(),
              nullptr);
}

namespace {

// Records each report as text such as "photo.tar.jpg 3/3". The goOn flag is the answer given every
// time, so false cancels the copy at its first report.
struct LocalCopyProgress : CObject, virtual ILocalCopyProgressListener {
    explicit LocalCopyProgress(bool goOn) : goOn(goOn) {}
    void onStart(const String&, int64_t) override {}
    bool onFileCopyProgress(const String& name, int64_t done, int64_t total) override {
        reports.push_back(wideText(name) + L" " + std::to_wstring(done) + L"/" + std::to_wstring(total));
        return goOn;
    }
    bool goOn;
    std::vector<std::wstring> reports;
};

} // namespace

TEST_F(CSystemFilesTest, LocalCopyOfAFileURIIsTheURIItselfAndCreatesNothing) {
    P<IURI> file = parse(L"file:///C:/somewhere/a.txt");
    std::wstring local = folder.file(L"never");
    // A file URI is already local, so nothing is copied and the target folder is not even created.
    // The result has the same text but is a separate object.
    P<IURI> copy = hub->copyToLocalFolder(folderUriOf(local), file, nullptr);
    EXPECT_EQ(textOf(copy), L"file:///C:/somewhere/a.txt");
    EXPECT_NE(copy.get(), file.get());
    EXPECT_FALSE(ScratchFolder::exists(local));
}

TEST_F(CSystemFilesTest, LocalCopyBringsTheBytesUnderAUniqueName) {
    P<CFakeFileSystem> fake = device();
    fake->addItem(L"/DCIM/photo", L"photo.tar.jpg", {1, 2, 3});
    std::wstring local = folder.file(L"local");
    P<LocalCopyProgress> progress = make<LocalCopyProgress>(true);

    // The local folder does not exist yet; the copy makes it. The file is called after the item's
    // name on the device, "photo.tar.jpg", and not after the last part of its URI, "photo".
    P<IURI> first = hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///DCIM/photo"), progress);
    EXPECT_EQ(textOf(first), textOf(uriOf(local + L"\\photo.tar.jpg")));
    EXPECT_EQ(ScratchFolder::read(local + L"\\photo.tar.jpg"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(progress->reports, (std::vector<std::wstring>{L"photo.tar.jpg 3/3"}));

    P<IURI> second = hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///DCIM/photo"), nullptr);
    std::wstring name = wideText(second->getFilename());
    // The plain name is taken now, so a number goes in. Only the text before the first dot and the
    // last extension survive, giving for instance "photo-12345.jpg" without the "tar".
    ASSERT_EQ(name.compare(0, 6, L"photo-"), 0) << name;
    ASSERT_GT(name.size(), 10u);
    EXPECT_EQ(name.substr(name.size() - 4), L".jpg");
    // The 6 characters of "photo-" and the 4 of ".jpg" are cut off. From the 15 characters of
    // "photo-12345.jpg" that leaves 5, the digits. The size check above ensures at least one, and
    // stoul throws if they do not start with a number.
    std::wstring number = name.substr(6, name.size() - 10);
    EXPECT_LT(std::stoul(number), 100000u) << name;
    EXPECT_EQ(ScratchFolder::read(wideText(hub->uriToNativePath(second, false))), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(CSystemFilesTest, LocalCopyKeepsForeignNamesInsideTheFolder) {
    P<CFakeFileSystem> fake = device();
    // These names come from the device and could lead astray as URI text: "%2F" would decode to a
    // slash and climb out of the folder, and "#" would start a fragment. The first two must end up
    // as literal file names.
    fake->addItem(L"/a", L"..%2F..%2Fx", {1});
    fake->addItem(L"/b", L"a#b.jpg", {2});
    fake->addItem(L"/c", L"..", {3});
    fake->addItem(L"/d", L" . ", {4});
    std::wstring local = folder.file(L"in");

    P<IURI> escaped = hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///a"), nullptr);
    EXPECT_EQ(wideText(hub->uriToNativePath(escaped, false)), local + L"\\..%2F..%2Fx");
    EXPECT_TRUE(ScratchFolder::exists(local + L"\\..%2F..%2Fx"));
    P<IURI> hashed = hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///b"), nullptr);
    EXPECT_EQ(wideText(hub->uriToNativePath(hashed, false)), local + L"\\a#b.jpg");

    // A name that is just "..", or a dot between spaces, cannot name a file in the folder. Both
    // are refused with an exception instead of being repaired.
    EXPECT_THROW(hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///c"), nullptr), CInvalidArgError);
    EXPECT_THROW(hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///d"), nullptr), CInvalidArgError);
}

TEST_F(CSystemFilesTest, CancelledLocalCopyLeavesNoPartialFile) {
    P<CFakeFileSystem> fake = device();
    fake->addItem(L"/big", L"big.bin", std::vector<uint8_t>(200000, 7));
    std::wstring local = folder.file(L"cancel");
    P<LocalCopyProgress> cancel = make<LocalCopyProgress>(false);
    // Cancelling gives a null URI and no exception. The single report shows that the copy stopped
    // at the first false, although 200000 bytes were on offer.
    EXPECT_EQ(hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///big"), cancel).get(), nullptr);
    EXPECT_EQ(cancel->reports.size(), 1u);
    EXPECT_FALSE(ScratchFolder::exists(local + L"\\big.bin"));
}

TEST_F(CSystemFilesTest, FailedLocalCopyLeavesNoPartialFileAndReportsItsError) {
    P<CFakeFileSystem> fake = device();
    // With the last argument true, copying this item ends in an error. The fake's own message must
    // reach the caller unchanged, and the file begun on disk must be gone.
    fake->addItem(L"/unplugged", L"unplugged.bin", std::vector<uint8_t>(200000, 7), true);
    std::wstring local = folder.file(L"failed");
    try {
        hub->copyToLocalFolder(folderUriOf(local), parse(L"wpd:///unplugged"), nullptr);
        ADD_FAILURE() << "a failing copy succeeded";
    } catch (const CError& error) {
        EXPECT_EQ(wideText(error.getMessage()), L"device gone");
    }
    EXPECT_FALSE(ScratchFolder::exists(local + L"\\unplugged.bin"));
}

// ---- temporary files and unique names

TEST_F(CSystemFilesTest, TemporaryFolderIsAFolderURIOfTheSystemsPath) {
    wchar_t saved[MAX_PATH] = {};
    // Windows looks at TMP first when asked for the temporary path, so pointing it at the scratch
    // folder makes the answer predictable. A length of 0 is taken to mean that the variable was
    // not set.
    DWORD had = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", folder.path().c_str()));
    P<IURI> temp = hub->getTempFolder();
    // Restored before the checks, so later tests see the old environment. A null value removes the
    // variable again if there was none.
    SetEnvironmentVariableW(L"TMP", had ? saved : nullptr);
    EXPECT_TRUE(temp->isFolder());
    EXPECT_EQ(textOf(temp), textOf(folderUriOf(folder.path())));
}

namespace {

// Accepts the prefix, exactly 8 upper-case hexadecimal digits and the suffix. "kvt0A1B2C3D.txt"
// passes with 3 + 8 + 4 = 15 characters. The length is checked first, which keeps the later
// positions inside the string.
bool isUniqueName(const std::wstring& name, const std::wstring& prefix, const std::wstring& suffix) {
    if (name.size() != prefix.size() + 8 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(prefix.size() + 8, suffix.size(), suffix) != 0)
        return false;
    // iswxdigit also accepts a to f, so lower case has to be ruled out separately.
    for (size_t i = prefix.size(); i < prefix.size() + 8; ++i)
        if (!iswxdigit(name[i]) || iswlower(name[i]))
            return false;
    return true;
}

} // namespace

TEST_F(CSystemFilesTest, TemporaryFilesAreUniqueEmptyAndDeletedTogether) {
    P<IURI> first = hub->CreateTempFile(String(L"kvt"), String(L".txt"));
    P<IURI> second = hub->CreateTempFile(String(L"kvt"), String(L".txt"));
    std::wstring firstPath = wideText(hub->uriToNativePath(first, false));
    std::wstring secondPath = wideText(hub->uriToNativePath(second, false));
    EXPECT_NE(firstPath, secondPath);
    for (const P<IURI>& file : {first, second}) {
        EXPECT_TRUE(isUniqueName(wideText(file->getFilename()), L"kvt", L".txt")) << textOf(file);
        EXPECT_TRUE(hub->FileExists(file));
        EXPECT_EQ(hub->getFileSize(file), 0u);
    }
    P<IURI> tempFolder = hub->CreateTempFolder(String(L"kvd"), String());
    EXPECT_TRUE(tempFolder->isFolder());
    EXPECT_TRUE(hub->FolderExists(tempFolder));

    // One of them went already; it is passed over.
    ASSERT_TRUE(DeleteFileW(secondPath.c_str()));
    // Deletes the first file and does not stumble over the second, which is already missing. The
    // temporary folder stays, as the call covers only files.
    hub->DeleteAllCreatedTempFiles();
    EXPECT_FALSE(ScratchFolder::exists(firstPath));
    EXPECT_TRUE(hub->FolderExists(tempFolder));

    // The list is empty now: a file of the same name is left alone.
    folder.write(L"unused", {});
    // Puts a new file at the old path. If the system still remembered the first name, the next
    // call would delete it.
    ASSERT_TRUE(CopyFileW(folder.file(L"unused").c_str(), firstPath.c_str(), FALSE));
    hub->DeleteAllCreatedTempFiles();
    EXPECT_TRUE(ScratchFolder::exists(firstPath));
    // Neither the file nor the folder is removed by DeleteAllCreatedTempFiles at this point, so
    // the test clears both away itself.
    DeleteFileW(firstPath.c_str());
    hub->DeleteNonEmptyFolder(tempFolder);
}

TEST_F(CSystemFilesTest, UniqueNamesInAFolderOfTheCallersChoice) {
    // None of the three levels exists. Creating the file makes them all, and with an empty prefix
    // and suffix its name is just the 8 digits.
    std::wstring missing = folder.file(L"made\\for\\it");
    P<IURI> file = hub->createFileWithUniqueName(folderUriOf(missing), String(), String());
    EXPECT_TRUE(isUniqueName(wideText(file->getFilename()), L"", L"")) << textOf(file);
    EXPECT_TRUE(hub->FileExists(file));

    // Relies on the folder made by the file creation above, because this call does not create
    // missing parents. The item name is read here, since the result is a folder URI.
    P<IURI> sub = hub->createFolderWithUniqueName(folderUriOf(missing), String(L"d-"), String(L".x"));
    EXPECT_TRUE(sub->isFolder());
    EXPECT_TRUE(isUniqueName(wideText(sub->getItemname()), L"d-", L".x")) << textOf(sub);
    EXPECT_TRUE(hub->FolderExists(sub));
}

TEST_F(CSystemFilesTest, UniqueFolderInAMissingFolderFailsWithTheSystemsReason) {
    P<IURI> missing = folderUriOf(folder.file(L"absent"));
    // Unlike the file variant, this one throws when the parent is missing.
    try {
        hub->createFolderWithUniqueName(missing, String(L"x"), String());
        ADD_FAILURE() << "made a folder inside a missing one";
    } catch (const CFileNotFoundError& error) {
        std::wstring message = wideText(error.getMessage());
        // The fixed sentence with its closing space is 35 characters long. Anything beyond it is
        // the system's own reason, whose wording varies with the language, so only its presence is
        // checked.
        EXPECT_EQ(message.compare(0, 35, L"Error creating unique folder name. "), 0) << message;
        EXPECT_GT(message.size(), 35u);
    }
}
