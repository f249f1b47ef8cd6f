// The Windows file system's copies, deletes and folder creation on a scratch
// folder. Copies with progress also run through a copier that reports every
// few bytes, because Wine's CopyFileExW never calls its progress routine.
#include "kivo/win32/CFileSystem.h"

#include "kivo/CError.h"
#include "kivo/CFileError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidVolumeIDError.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IConstEnum.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IFileSystemVolume.h"
#include "kivo/IFileSystemVolumeListener.h"
#include "kivo/IPathes.h"
#include "kivo/IStreamFactory.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/IURI.h"
#include "kivo/win32/CopyFileExFunction.h"
#include "kivo/win32/FolderTreeFunctions.h"
#include "kivo/win32/ShellFileOperationFunction.h"
#include "kivo/win32/Win32Error.h"

#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFolder;
using kivo::test::Raised;
using kivo::test::raisedBy;
using kivo::test::wideText;
using kivo::win32::CFileSystem;

namespace {

// Ten is no multiple of the four bytes that copyInChunks moves at a time, so its last chunk is a
// short one: 4, 4, then 2.
const std::vector<uint8_t> kTenBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

P<IURI> uriOf(const std::wstring& path) {
    return nativePathToUri(String::fromWChar(path.c_str()));
}

// The trailing backslash is what turns the path into a folder URI, and several calls below treat
// the two forms of one path differently.
P<IURI> folderUriOf(const std::wstring& path) {
    return uriOf(path + L"\\");
}

P<IURI> parsed(const std::wstring& text) {
    return CURI::create(String::fromWChar(text.c_str()));
}

std::wstring textOf(const IURI* uri) {
    return wideText(uri->toString());
}

// Messages about deletes name the native path, while those about copies and folder creation name
// the URI, so the tests need this beside textOf.
std::wstring nativeOf(const IURI* uri) {
    return wideText(uriToNativePath(uri, false));
}

// Expected messages take the error text from the running system, so they hold whatever language it
// speaks.
std::wstring systemText(DWORD code) {
    return wideText(win32::getWin32ErrorText(code));
}

bool isFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The invalid value has every bit set, the directory bit included, so it must be ruled out
    // first or a missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class CRecordingListener : public CObject, public virtual ICopyFileProgressListener {
public:
    // Answers false at report number stopAt (0 is the first); throws at throwAt.
    int stopAt = -1;
    // Report numbers start at 0, so the default -1 in either field matches none of them.
    int throwAt = -1;
    std::vector<std::pair<int64_t, int64_t>> reports;

    bool onProgress(int64_t bytesDone, int64_t bytesTotal) override {
        // The number is taken before the report is stored, and the report is stored before the
        // listener throws or answers. A listener with stopAt = 1 therefore ends up with two
        // reports.
        int number = static_cast<int>(reports.size());
        reports.emplace_back(bytesDone, bytesTotal);
        if (number == throwAt)
            throw CError(String("listener broke"));
        return number != stopAt;
    }
};

// Copies four bytes at a time and reports before the first and after every
// chunk, as CopyFileExW does on Windows; a cancelled copy removes its
// partial target and fails with ERROR_REQUEST_ABORTED, as the system does.
DWORD g_seenFlags = 0;

BOOL WINAPI copyInChunks(LPCWSTR source, LPCWSTR target, LPPROGRESS_ROUTINE progress, LPVOID context,
                         LPBOOL cancel, DWORD flags) {
    // Noted before anything can fail, so the flags can be checked whatever becomes of the copy.
    g_seenFlags = flags;
    HANDLE in = CreateFileW(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return FALSE;
    // CREATE_NEW refuses an existing target, while CREATE_ALWAYS empties it, so old content longer
    // than the source leaves no rest behind.
    DWORD creation = (flags & COPY_FILE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS;
    HANDLE out = CreateFileW(target, GENERIC_WRITE, 0, nullptr, creation, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        // Closing the source may change the thread's last error, so the code of the failed open is
        // kept and set again for the caller.
        DWORD code = GetLastError();
        CloseHandle(in);
        SetLastError(code);
        return FALSE;
    }
    LARGE_INTEGER total, done;
    GetFileSizeEx(in, &total);
    done.QuadPart = 0;
    // The file counts as a single stream, so the stream's size and progress repeat those of the
    // whole file. Without a progress routine the answer is to go on.
    auto report = [&](DWORD reason) {
        return progress ? progress(total, done, total, done, 1, reason, in, out, context) : PROGRESS_CONTINUE;
    };
    // The first report comes before any byte is copied, with 0 done. An answer other than
    // PROGRESS_CONTINUE here skips the loop altogether.
    DWORD answer = report(CALLBACK_STREAM_SWITCH);
    // A copy can be stopped in two ways, by the routine's answer or by the cancel flag, and both
    // are looked at before each chunk. The flag is read through the pointer, so the caller has to
    // pass one.
    while (answer == PROGRESS_CONTINUE && !*cancel && done.QuadPart < total.QuadPart) {
        char chunk[4];
        DWORD read = 0, written = 0;
        ReadFile(in, chunk, sizeof chunk, &read, nullptr);
        WriteFile(out, chunk, read, &written, nullptr);
        done.QuadPart += read;
        answer = report(CALLBACK_CHUNK_FINISHED);
    }
    CloseHandle(in);
    CloseHandle(out);
    // The last answer counts even when all bytes are written: a stop at the final report still
    // discards the target.
    if (answer == PROGRESS_CONTINUE && !*cancel)
        return TRUE;
    // Both handles are closed by now; the target was opened without sharing, so it could not be
    // deleted while open. The error code is set last because DeleteFileW may change it.
    DeleteFileW(target);
    SetLastError(ERROR_REQUEST_ABORTED);
    return FALSE;
}

// Swaps the copy function for one scope and puts the former one back, so a failed test does not
// leave the chunked copier to the next.
class ChunkedCopies {
public:
    ChunkedCopies() : m_saved(win32::copyFileExFunction()) { win32::copyFileExFunction() = &copyInChunks; }
    ~ChunkedCopies() { win32::copyFileExFunction() = m_saved; }

private:
    win32::CopyFileExFunction m_saved;
};

// A link at a path to a folder, removed again at the end: a Unix symbolic
// link under Wine (whose CreateSymbolicLinkW makes nothing), else a Windows one.
class FolderLink {
public:
    // A failure to make the link is not reported here. The test has to ask made() and skip itself
    // if the answer is false.
    FolderLink(const std::wstring& link, const std::wstring& target) : m_link(link) {
        if (!wineUnixName())
            CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2);
        else
            runUnix("/bin/ln -s \"" + unixPath(target) + "\" \"" + unixPath(link) + "\"", true);
    }
    // Both ways remove the link and leave its target alone: RemoveDirectoryW does not follow a
    // link to a folder, and rm gets the link's name without a slash at the end.
    ~FolderLink() {
        if (!wineUnixName())
            RemoveDirectoryW(m_link.c_str());
        else
            runUnix("/bin/rm -f \"" + unixPath(m_link) + "\"", false);
    }
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    // GetFileAttributesW describes the link and not what it points to, so the reparse bit tells a
    // real link from an ordinary folder at that path.
    bool made() const {
        DWORD attributes = GetFileAttributesW(m_link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    }

private:
    using UnixName = char*(CDECL*)(LPCWSTR);

    // Wine's kernel32 exports this function and Windows does not, so a null result also serves as
    // the test for which system is running.
    static UnixName wineUnixName() {
        return reinterpret_cast<UnixName>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    }

    // The parent's Unix path and the last name, so that a link is not followed.
    static std::string unixPath(const std::wstring& path) {
        // The path must contain a backslash. Its last name is narrowed character by character, so
        // it has to be ASCII; the parent goes through Wine's own conversion.
        size_t slash = path.rfind(L'\\');
        char* parent = wineUnixName()(path.substr(0, slash).c_str());
        std::string result = std::string(parent) + "/" + std::string(path.begin() + slash + 1, path.end());
        // Wine allocates the returned name on the process heap and leaves freeing it to the
        // caller.
        HeapFree(GetProcessHeap(), 0, parent);
        return result;
    }

    // Wine cannot wait for a Unix process; its work shows soon after.
    void runUnix(std::string command, bool linkAppears) {
        // The command is taken by value because CreateProcessA wants a writable buffer.
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        // Looks up to 500 times with pauses of 10 ms, about five seconds in all, until the link
        // has appeared or gone as asked. After that it gives up without an error.
        for (int i = 0; i < 500 && linkShows() != linkAppears; ++i)
            Sleep(10);
    }

    // Searches for the name in the parent folder's listing, so it answers whether the entry exists
    // and not whether its target can be opened.
    bool linkShows() const {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(m_link.c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return false;
        FindClose(search);
        return true;
    }

    std::wstring m_link;
};

// Each test gets its own folder and its own file system, so neither files nor registered listeners
// carry over.
class CFileSystemTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    P<CFileSystem> fileSystem = CFileSystem::create();
};

} // namespace

// --- copies

TEST_F(CFileSystemTest, CopiesTheBytesWithAndWithoutListener) {
    P<IURI> source = uriOf(folder.write(L"source.bin", kTenBytes));
    for (bool withListener : {false, true}) {
        P<CRecordingListener> listener = withListener ? make<CRecordingListener>() : nullptr;
        std::wstring name = withListener ? L"heard.bin" : L"quiet.bin";
        // The target already holds one byte, so the first copy has to replace content. The
        // "fresh-" target below does not exist, so a copy without overwrite must succeed as well.
        P<IURI> target = uriOf(folder.write(name, {42}));

        fileSystem->copyFile(source, target, true, listener);
        EXPECT_EQ(ScratchFolder::read(folder.file(name)), kTenBytes) << withListener;

        P<IURI> fresh = uriOf(folder.file(L"fresh-" + name));
        fileSystem->copyFile(source, fresh, false, listener);
        EXPECT_EQ(ScratchFolder::read(folder.file(L"fresh-" + name)), kTenBytes) << withListener;
    }
}

TEST_F(CFileSystemTest, CopyOntoAnExistingFileWithoutOverwriteFailsWithTheSystemText) {
    P<IURI> source = uriOf(folder.write(L"source.bin", kTenBytes));
    P<IURI> target = uriOf(folder.write(L"target.bin", {42}));
    for (bool withListener : {false, true}) {
        P<CRecordingListener> listener = withListener ? make<CRecordingListener>() : nullptr;
        Raised raised = raisedBy([&] { fileSystem->copyFile(source, target, false, listener); });
        EXPECT_EQ(raised.type, L"FileError") << withListener;
        // Both files are named by their URIs, and the text is the same with and without a
        // listener.
        EXPECT_EQ(raised.message, L"Error copying file '" + textOf(source) + L"' to '" + textOf(target) + L"' (" +
                                      systemText(ERROR_FILE_EXISTS) + L").")
            << withListener;
        // The refused copy must leave the old byte in place.
        EXPECT_EQ(ScratchFolder::read(folder.file(L"target.bin")), std::vector<uint8_t>{42});
    }
}

TEST_F(CFileSystemTest, CopyOfAMissingSourceIsACopyErrorWithTheSystemText) {
    // Overwrite is allowed and the target is absent, so the missing source is the sole cause of
    // failure.
    P<IURI> source = uriOf(folder.file(L"missing.bin"));
    P<IURI> target = uriOf(folder.file(L"target.bin"));
    Raised raised = raisedBy([&] { fileSystem->copyFile(source, target, true, nullptr); });
    EXPECT_EQ(raised.type, L"FileError");
    EXPECT_EQ(raised.message, L"Error copying file '" + textOf(source) + L"' to '" + textOf(target) + L"' (" +
                                  systemText(ERROR_FILE_NOT_FOUND) + L").");
}

TEST_F(CFileSystemTest, ListenerHearsBytesDoneAndTotalAsTheCopyGoes) {
    ChunkedCopies chunked;
    P<IURI> source = uriOf(folder.write(L"source.bin", kTenBytes));
    for (bool overwrite : {true, false}) {
        std::wstring name = overwrite ? L"over.bin" : L"new.bin";
        P<CRecordingListener> listener = make<CRecordingListener>();
        fileSystem->copyFile(source, uriOf(folder.file(name)), overwrite, listener);
        using Report = std::pair<int64_t, int64_t>;
        // Ten bytes in chunks of four give the opening report at 0, then 4, 8 and 10. The total is
        // 10 from the first report on.
        EXPECT_EQ(listener->reports, (std::vector<Report>{{0, 10}, {4, 10}, {8, 10}, {10, 10}}));
        EXPECT_EQ(ScratchFolder::read(folder.file(name)), kTenBytes);
        // A decrypted target is allowed; only overwrite drops fail-if-exists.
        EXPECT_EQ(g_seenFlags, overwrite ? 0x8u : 0x9u);
    }
}

TEST_F(CFileSystemTest, ListenerThatStopsTheCopyEndsItQuietlyWithoutTarget) {
    ChunkedCopies chunked;
    P<IURI> source = uriOf(folder.write(L"source.bin", kTenBytes));
    // Stops before the first byte, after four bytes and after eight.
    for (int stopAt : {0, 1, 2}) {
        P<CRecordingListener> listener = make<CRecordingListener>();
        listener->stopAt = stopAt;
        P<IURI> target = uriOf(folder.file(L"target.bin"));
        // The copier fails with ERROR_REQUEST_ABORTED, yet no exception may follow, since the
        // listener itself asked for the end.
        EXPECT_NO_THROW(fileSystem->copyFile(source, target, true, listener)) << stopAt;
        EXPECT_EQ(listener->reports.size(), static_cast<size_t>(stopAt + 1));
        EXPECT_FALSE(ScratchFolder::exists(folder.file(L"target.bin"))) << stopAt;
    }
}

TEST_F(CFileSystemTest, ListenerErrorStopsTheCopyAndReachesTheCaller) {
    ChunkedCopies chunked;
    P<IURI> source = uriOf(folder.write(L"source.bin", kTenBytes));
    P<CRecordingListener> listener = make<CRecordingListener>();
    // The listener throws after the first four bytes, inside the copier's callback. Its own error
    // must come out of copyFile in place of a copy error, and the count of two shows that it is
    // not called again.
    listener->throwAt = 1;
    Raised raised = raisedBy([&] { fileSystem->copyFile(source, uriOf(folder.file(L"target.bin")), true, listener); });
    EXPECT_EQ(raised.message, L"listener broke");
    EXPECT_EQ(listener->reports.size(), 2u);
    EXPECT_FALSE(ScratchFolder::exists(folder.file(L"target.bin")));
}

TEST_F(CFileSystemTest, CopyInvolvingAnotherSchemeIsLeftToStreamCopies) {
    P<IURI> file = uriOf(folder.write(L"source.bin", kTenBytes));
    P<IURI> shellItem = parsed(L"shellid:/AAAA");
    P<IURI> noScheme = parsed(L"/C:/windows/win.ini");
    // The foreign URI stands once as source and once as target, because a single one on either
    // side is enough to refuse the copy.
    std::vector<std::pair<P<IURI>, P<IURI>>> pairs = {
        {shellItem, file}, {file, shellItem}, {noScheme, file}, {file, noScheme}};
    for (const auto& pair : pairs) {
        try {
            fileSystem->copyFile(pair.first, pair.second, true, nullptr);
            // Reached when copyFile returns without throwing. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << textOf(pair.first) << L" -> " << textOf(pair.second);
        } catch (const CMethodNotImplementedError& error) {
            EXPECT_NE(wideText(error.getMessage()).find(L"CFileSystem::copyFile"), std::wstring::npos);
        }
    }
}

TEST_F(CFileSystemTest, CopyOfEmptyOrFolderURIsIsAnInvalidArgumentBeforeTheScheme) {
    P<IURI> file = uriOf(folder.write(L"source.bin", kTenBytes));
    P<IURI> folderURI = folderUriOf(folder.path());
    P<IURI> empty = CURI::create();
    P<IURI> shellFolder = parsed(L"shellid:/AAAA/");
    // The last pair is wrong in two ways, a foreign scheme and a folder form. The invalid argument
    // must win, which fixes the order of the checks.
    std::vector<std::pair<P<IURI>, P<IURI>>> pairs = {
        {empty, file}, {folderURI, file}, {file, empty}, {file, folderURI}, {shellFolder, file}};
    for (const auto& pair : pairs)
        EXPECT_THROW(fileSystem->copyFile(pair.first, pair.second, true, nullptr), CInvalidArgError)
            << textOf(pair.first) << L" -> " << textOf(pair.second);
}

// --- deletes

TEST_F(CFileSystemTest, DeletesAReadOnlyFile) {
    std::wstring path = folder.write(L"locked.txt", kTenBytes);
    // Windows refuses to delete a read-only file, so deleteFile has to take the attribute away
    // before it can succeed.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(fileSystem->deleteFile(uriOf(path), false));
    EXPECT_FALSE(ScratchFolder::exists(path));
}

TEST_F(CFileSystemTest, FileOpenWithoutDeleteSharingStaysWithItsReadOnlyAttribute) {
    std::wstring path = folder.write(L"open.txt", kTenBytes);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // Sharing allows reading and writing but not deleting, so the delete fails with a sharing
    // violation while this handle is open.
    HANDLE open = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    P<IURI> uri = uriOf(path);
    Raised raised = raisedBy([&] { fileSystem->deleteFile(uri, false); });
    // Closed before the first check, so that a failed ASSERT does not leave the file open when the
    // scratch folder is cleaned up.
    CloseHandle(open);
    EXPECT_EQ(raised.type, L"Error");
    EXPECT_EQ(raised.message,
              L"Error deleting the file '" + nativeOf(uri) + L"' (" + systemText(ERROR_SHARING_VIOLATION) + L").");
    // An ASSERT, because the attributes of a missing file read as all bits set and would satisfy
    // the next check.
    ASSERT_TRUE(ScratchFolder::exists(path));
    // The attribute has to be there after the failed delete, so a delete that clears it first must
    // put it back.
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(CFileSystemTest, NothingToDeleteGivesFalse) {
    // The two missing files differ: the first lacks just the file, the second lacks its folder
    // too, and Windows has a separate error code for each. Both have to count as nothing to
    // delete.
    std::vector<P<IURI>> uris = {
        uriOf(folder.file(L"missing.txt")),
        uriOf(folder.file(L"missing\\file.txt")),
        folderUriOf(folder.file(L"missing")),
        parsed(L"shellid:/AAAA"),
        parsed(L"http://example.com/file.txt"),
        CURI::create(),
        // No path at all: nothing to delete, never the root of the current drive.
        parsed(L"file:///"),
    };
    for (const P<IURI>& uri : uris) {
        for (bool toRecycleBin : {false, true}) {
            EXPECT_FALSE(fileSystem->deleteFile(uri, toRecycleBin)) << textOf(uri) << toRecycleBin;
            EXPECT_FALSE(fileSystem->deleteFolder(uri, toRecycleBin)) << textOf(uri) << toRecycleBin;
            // The tree removal of "file:///" is left out: with a fault it
            // would empty the root of the current drive.
            if (textOf(uri) != L"file:///" || toRecycleBin)
                EXPECT_FALSE(fileSystem->deleteNonEmptyFolder(uri, toRecycleBin)) << textOf(uri) << toRecycleBin;
        }
    }
}

TEST_F(CFileSystemTest, DeleteFolderRemovesOnlyAnEmptyFolder) {
    std::wstring full = folder.file(L"full");
    CreateDirectoryW(full.c_str(), nullptr);
    folder.write(L"full\\item.txt", kTenBytes);
    P<IURI> uri = folderUriOf(full);
    Raised raised = raisedBy([&] { fileSystem->deleteFolder(uri, false); });
    EXPECT_EQ(raised.type, L"Error");
    EXPECT_EQ(raised.message,
              L"Error deleting the folder '" + nativeOf(uri) + L"' (" + systemText(ERROR_DIR_NOT_EMPTY) + L").");
    EXPECT_TRUE(ScratchFolder::exists(folder.file(L"full\\item.txt")));

    // With the file gone the same URI succeeds, so the content was the one obstacle.
    DeleteFileW(folder.file(L"full\\item.txt").c_str());
    EXPECT_TRUE(fileSystem->deleteFolder(uri, false));
    EXPECT_FALSE(ScratchFolder::exists(full));
}

TEST_F(CFileSystemTest, DeleteNonEmptyFolderRemovesATreeWithReadOnlyFiles) {
    std::wstring root = folder.file(L"tree");
    // Parents come before their children, because CreateDirectoryW makes one level at a time.
    for (const wchar_t* sub : {L"tree", L"tree\\sub", L"tree\\sub\\deeper", L"tree\\empty"})
        CreateDirectoryW(folder.file(sub).c_str(), nullptr);
    for (const wchar_t* name : {L"tree\\a.txt", L"tree\\sub\\b.txt", L"tree\\sub\\deeper\\c.txt"}) {
        std::wstring path = folder.write(name, kTenBytes);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    P<IURI> uri = folderUriOf(root);
    EXPECT_TRUE(fileSystem->deleteNonEmptyFolder(uri, false));
    EXPECT_FALSE(ScratchFolder::exists(root));
    // The tree is gone by now, so a second call finds nothing and answers false without raising an
    // error.
    EXPECT_FALSE(fileSystem->deleteNonEmptyFolder(uri, false));
}

TEST_F(CFileSystemTest, DeleteNonEmptyFolderReachesBelowMaxPath) {
    std::wstring root = folder.file(L"deep");
    // The prefix lifts the MAX_PATH limit of 260 characters, without which these levels could not
    // be made here.
    std::wstring path = L"\\\\?\\" + root;
    CreateDirectoryW(path.c_str(), nullptr);
    // Each round adds 27 characters, a backslash and 26 letters, so the path ends up between 400
    // and 426 characters long.
    while (path.size() < 400) {
        path += L"\\abcdefghijklmnopqrstuvwxyz";
        CreateDirectoryW(path.c_str(), nullptr);
    }
    std::wstring file = path + L"\\bottom.txt";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);

    // The root is handed over without the prefix and is short itself. Getting down to the long
    // paths below it is the file system's task.
    EXPECT_TRUE(fileSystem->deleteNonEmptyFolder(folderUriOf(root), false));
    EXPECT_FALSE(ScratchFolder::exists(root));
}

TEST_F(CFileSystemTest, FolderLinksInATreeAreNotFollowed) {
    ScratchFolder elsewhere;
    std::wstring kept = elsewhere.write(L"kept.txt", kTenBytes);
    std::wstring root = folder.file(L"tree");
    CreateDirectoryW(root.c_str(), nullptr);
    folder.write(L"tree\\own.txt", kTenBytes);
    std::wstring outer = folder.file(L"link");
    // Declared after the scratch folders, the links are destroyed before them, so the folders'
    // clean-up does not meet a link.
    FolderLink innerLink(root + L"\\link", elsewhere.path());
    FolderLink outerLink(outer, elsewhere.path());
    if (!innerLink.made() || !outerLink.made())
        GTEST_SKIP() << "no folder links on this system";

    // One round deletes a tree with a link inside, the other names a link directly.
    for (const std::wstring& named : {root, outer}) {
        // Windows removes the link itself; Wine cannot remove a link to a
        // folder that holds anything and reports that as an error.
        try {
            EXPECT_TRUE(fileSystem->deleteNonEmptyFolder(folderUriOf(named), false));
            EXPECT_FALSE(ScratchFolder::exists(named));
        } catch (const CError& error) {
            EXPECT_NE(wideText(error.getMessage()).find(L"Error deleting the folder"), std::wstring::npos);
        }
        // Checked whether or not the delete threw: the linked folder's file must survive in either
        // case.
        EXPECT_EQ(ScratchFolder::read(kept), kTenBytes) << named;
    }
}

// A folder tree that exists only in a listing of the seam, with a link to
// a folder and a link to a file beside plain entries.
class FakeTree {
public:
    // The name is not owned, so it has to outlive the tree; the test passes literals.
    struct Entry {
        const wchar_t* name;
        DWORD attributes;
    };

    FakeTree() : m_saved(win32::folderTreeFunctions()) {
        // The replacements are plain functions without captures and reach the tree through this
        // pointer, so it is set before they are installed and one tree can be in use at a time.
        current = this;
        win32::FolderTreeFunctions& functions = win32::folderTreeFunctions();
        functions.findFirstFile = &findFirst;
        functions.findNextFile = &findNext;
        // Closing a search is neither recorded nor checked, and neither are the steps to the next
        // entry. The recorded calls are listings, attribute reads and changes, and removals.
        functions.findClose = [](HANDLE) -> BOOL WINAPI { return TRUE; };
        functions.getFileAttributes = &attributesOf;
        functions.setFileAttributes = [](LPCWSTR path, DWORD) -> BOOL WINAPI {
            current->calls.push_back(std::wstring(L"attributes ") + path);
            return TRUE;
        };
        functions.deleteFile = [](LPCWSTR path) -> BOOL WINAPI {
            current->calls.push_back(std::wstring(L"delete ") + path);
            return TRUE;
        };
        functions.removeDirectory = [](LPCWSTR path) -> BOOL WINAPI {
            current->calls.push_back(std::wstring(L"remove ") + path);
            return TRUE;
        };
    }
    ~FakeTree() {
        // The real functions go back before the pointer is cleared, so no replacement is left
        // installed without a tree.
        win32::folderTreeFunctions() = m_saved;
        current = nullptr;
    }
    FakeTree(const FakeTree&) = delete;
    FakeTree& operator=(const FakeTree&) = delete;

    // Keys are full paths with a backslash at the end. A folder without a key answers its listing
    // with ERROR_PATH_NOT_FOUND.
    std::map<std::wstring, std::vector<Entry>> folders;
    std::vector<std::wstring> calls;

private:
    // The tree has one search for all handles: a listing begun inside another replaces it. A
    // folder that gets entered should therefore stand last in its list, as "sub" does below, or
    // the entries after it could be lost.
    struct Search {
        std::vector<Entry> entries;
        size_t next;
    };

    // Hands out the next entry for both findFirst and findNext. At the end it sets
    // ERROR_NO_MORE_FILES, the code by which callers tell a finished listing from a failed one.
    static bool fill(LPWIN32_FIND_DATAW data) {
        Search& search = current->m_search;
        if (search.next >= search.entries.size()) {
            SetLastError(ERROR_NO_MORE_FILES);
            return false;
        }
        *data = {};
        wcscpy(data->cFileName, search.entries[search.next].name);
        data->dwFileAttributes = search.entries[search.next].attributes;
        ++search.next;
        return true;
    }
    static HANDLE WINAPI findFirst(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
        current->calls.push_back(std::wstring(L"list ") + pattern);
        std::wstring folder(pattern);
        // Drops the star to get the key: "C:\fake-tree\*" becomes "C:\fake-tree\".
        folder.pop_back();
        auto found = current->folders.find(folder);
        if (found == current->folders.end()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        current->m_search = {found->second, 0};
        // The handle just has to differ from INVALID_HANDLE_VALUE, since findNext and findClose
        // ignore it.
        return fill(data) ? reinterpret_cast<HANDLE>(1) : INVALID_HANDLE_VALUE;
    }
    static BOOL WINAPI findNext(HANDLE, LPWIN32_FIND_DATAW data) { return fill(data); }
    // Every path reads as a plain folder, neither read-only nor a link. What matters is which
    // paths are asked about; the kind of each entry comes from its listing.
    static DWORD WINAPI attributesOf(LPCWSTR path) {
        current->calls.push_back(std::wstring(L"read ") + path);
        return FILE_ATTRIBUTE_DIRECTORY;
    }

    static FakeTree* current;
    win32::FolderTreeFunctions m_saved;
    Search m_search;
};

FakeTree* FakeTree::current = nullptr;

TEST_F(CFileSystemTest, TreeRemovalRemovesLinksWithoutEnteringOrChangingThem) {
    const std::wstring root = L"C:\\fake-tree\\";
    FakeTree tree;
    // The two dot entries must be skipped, and no call below names them. The file link is
    // read-only, which tempts the removal into clearing an attribute.
    tree.folders[root] = {{L".", FILE_ATTRIBUTE_DIRECTORY},
                          {L"..", FILE_ATTRIBUTE_DIRECTORY},
                          {L"folder-link", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
                          {L"file-link", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY},
                          {L"sub", FILE_ATTRIBUTE_DIRECTORY}};
    tree.folders[root + L"sub\\"] = {{L"inner.txt", FILE_ATTRIBUTE_ARCHIVE}};
    // Were the link entered, it would list what it points to.
    tree.folders[root + L"folder-link\\"] = {{L"target.txt", FILE_ATTRIBUTE_ARCHIVE}};

    EXPECT_TRUE(fileSystem->deleteNonEmptyFolder(parsed(L"file:///C:/fake-tree/"), false));
    // The root is read first, as it could be a link itself. Both links are then removed by name
    // with no "read", "attributes" or "list" call on them, while the ordinary inner.txt is read
    // before its delete. Folders go after their content, "sub" before the root.
    EXPECT_EQ(tree.calls, (std::vector<std::wstring>{
                              L"read C:\\fake-tree",
                              L"list C:\\fake-tree\\*",
                              L"remove C:\\fake-tree\\folder-link",
                              L"delete C:\\fake-tree\\file-link",
                              L"list C:\\fake-tree\\sub\\*",
                              L"read C:\\fake-tree\\sub\\inner.txt",
                              L"delete C:\\fake-tree\\sub\\inner.txt",
                              L"remove C:\\fake-tree\\sub\\",
                              L"remove C:\\fake-tree\\",
                          }));
}

TEST_F(CFileSystemTest, RecycleBinTakesFilesAndWholeFolders) {
    std::wstring file = folder.write(L"file.txt", kTenBytes);
    std::wstring tree = folder.file(L"tree");
    CreateDirectoryW(tree.c_str(), nullptr);
    folder.write(L"tree\\inside.txt", kTenBytes);
    std::wstring empty = folder.file(L"empty");
    CreateDirectoryW(empty.c_str(), nullptr);

    // Wine's shell moves them to the trash of its user's data folder.
    EXPECT_TRUE(fileSystem->deleteFile(uriOf(file), true));
    // Without the recycle bin deleteFolder refuses a folder that holds something; with it the
    // whole tree goes.
    EXPECT_TRUE(fileSystem->deleteFolder(folderUriOf(tree), true));
    EXPECT_TRUE(fileSystem->deleteNonEmptyFolder(folderUriOf(empty), true));
    for (const std::wstring& path : {file, tree, empty})
        EXPECT_FALSE(ScratchFolder::exists(path)) << path;
}

TEST_F(CFileSystemTest, RecycleBinDeletesHandTheShellOneSilentUndoablePath) {
    // Static, so that the lambda below can reach them: it has to turn into a plain function
    // pointer and cannot capture locals.
    static SHFILEOPSTRUCTW seen;
    static std::wstring from;
    win32::ShellFileOperationFunction saved = win32::shellFileOperationFunction();
    win32::shellFileOperationFunction() = [](LPSHFILEOPSTRUCTW operation) -> int WINAPI {
        seen = *operation;
        const wchar_t* end = operation->pFrom;
        // pFrom is a list of names, each ended by a null, with an empty name at the end. The loop
        // jumps from name to name, and copying up to end + 1 takes the closing null along. The
        // text is copied now because the list need not outlive the call.
        while (*end)
            end += wcslen(end) + 1;
        from.assign(operation->pFrom, end + 1);
        // Zero reports success although nothing was moved, so deleteFile must answer true on the
        // shell's word alone.
        return 0;
    };
    std::wstring file = folder.write(L"binned.txt", kTenBytes);
    bool deleted = fileSystem->deleteFile(uriOf(file), true);
    win32::shellFileOperationFunction() = saved;

    EXPECT_TRUE(deleted);
    EXPECT_EQ(seen.wFunc, static_cast<UINT>(FO_DELETE));
    EXPECT_EQ(seen.fFlags, 0x454);
    EXPECT_EQ(seen.hwnd, nullptr);
    EXPECT_EQ(seen.pTo, nullptr);
    // One path, then the empty name that ends the list.
    EXPECT_EQ(from, file + std::wstring(1, L'\0') + std::wstring(1, L'\0'));
}

// --- folder creation

TEST_F(CFileSystemTest, CreatesEveryMissingLevelThenFindsTheFolderThere) {
    for (const wchar_t* ending : {L"/", L""}) {
        // Each round has a top folder of its own, so the second one starts with all three levels
        // missing again.
        std::wstring top = std::wstring(L"top") + (*ending ? L"-slash" : L"-bare");
        std::wstring deepest = folder.file(top + L"\\middle\\bottom");
        P<IURI> uri = parsed(textOf(uriOf(deepest)) + ending);

        // Asked to fail if the folder exists, the first call succeeds because it does not. Once it
        // is there, the same URI gives true with the flag off and an error with it on.
        EXPECT_TRUE(fileSystem->createFolder(uri, true)) << textOf(uri);
        EXPECT_TRUE(isFolder(deepest)) << textOf(uri);
        EXPECT_TRUE(fileSystem->createFolder(uri, false)) << textOf(uri);
        Raised raised = raisedBy([&] { fileSystem->createFolder(uri, true); });
        EXPECT_EQ(raised.type, L"Error");
        EXPECT_EQ(raised.message,
                  L"Error creating the folder '" + textOf(uri) + L"' (" + systemText(ERROR_ALREADY_EXISTS) + L").");
    }
}

TEST_F(CFileSystemTest, FolderNamedLikeAnExistingFileIsAnError) {
    std::wstring file = folder.write(L"taken", kTenBytes);
    // In folder form the name passes both existence tests and is found only
    // when creating it.
    for (P<IURI> uri : {uriOf(file), folderUriOf(file)}) {
        for (bool failIfExists : {false, true}) {
            Raised raised = raisedBy([&] { fileSystem->createFolder(uri, failIfExists); });
            EXPECT_EQ(raised.type, L"Error");
            // The message is the same in all four rounds and has no system text, unlike the other
            // creation errors.
            EXPECT_EQ(raised.message, L"Error creating the folder '" + textOf(uri) + L"' - given uri is not a folder.");
        }
    }
    // None of the four refused calls may have replaced or emptied the file.
    EXPECT_EQ(ScratchFolder::read(file), kTenBytes);
}

TEST_F(CFileSystemTest, FolderBelowAFileIsACreateError) {
    folder.write(L"taken", kTenBytes);
    P<IURI> uri = folderUriOf(folder.file(L"taken\\sub"));
    Raised raised = raisedBy([&] { fileSystem->createFolder(uri, false); });
    EXPECT_EQ(raised.type, L"Error");
    // rfind with position 0 tests whether the message starts with this text. The system's reason
    // after the bracket is left open.
    EXPECT_EQ(raised.message.rfind(L"Error creating the folder '" + textOf(uri) + L"' (", 0), 0u) << raised.message;
}

TEST_F(CFileSystemTest, URIWithoutNativePathIsAnInvalidName) {
    P<IURI> uri = parsed(L"wpd:/AAAA/");
    Raised raised = raisedBy([&] { fileSystem->createFolder(uri, false); });
    EXPECT_EQ(raised.message, L"Error creating the folder '" + textOf(uri) + L"' (" + systemText(ERROR_INVALID_NAME) + L").");
}

TEST_F(CFileSystemTest, DriveRootIsFoundButNeverCreated) {
    DWORD drives = GetLogicalDrives();
    wchar_t missing = 0;
    // Bit 0 of the drive mask is A, so Q is bit 16. The search ends at the first letter whose bit
    // is clear.
    for (wchar_t letter = L'Q'; letter <= L'Y' && !missing; ++letter)
        if (!(drives & (1u << (letter - L'A'))))
            missing = letter;
    ASSERT_NE(missing, 0) << "every drive letter from Q to Y is taken";

    EXPECT_FALSE(fileSystem->createFolder(parsed(std::wstring(L"file:///") + missing + L":/"), false));
    // A missing drive gives false and no exception, with or without the final slash and with
    // either value of the flag.
    EXPECT_FALSE(fileSystem->createFolder(parsed(std::wstring(L"file:///") + missing + L":"), true));
    EXPECT_TRUE(fileSystem->createFolder(parsed(L"file:///C:/"), false));
}

// --- URIs, roots, volumes and listeners

TEST_F(CFileSystemTest, EveryURIButAFileURIIsVirtual) {
    struct Case {
        const wchar_t* uri;
        bool isVirtual;
    } cases[] = {
        {L"file:///C:/a.txt", false}, {L"FILE:///C:/dir/", false}, {L"file://server/share/", false},
        {L"shellid:/", true},         {L"wpd:///DCIM/a.jpg", true}, {L"folder/a.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileSystem->isVirtualURI(parsed(c.uri)), c.isVirtual) << c.uri;
    // Null has no "file" scheme either, so it counts as virtual and must not be dereferenced.
    EXPECT_TRUE(fileSystem->isVirtualURI(nullptr));
}

TEST_F(CFileSystemTest, TheOneRootIsTheShellDesktop) {
    P<IConstEnum> roots = fileSystem->createRootURIEnum();
    ASSERT_TRUE(roots->hasMore());
    // The enumerator hands out general objects; the cast gives null if the element is no URI,
    // which the ASSERT catches before it is used.
    const IURI* root = cast<IURI>(roots->next().get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(textOf(root), L"shellid:/");
    EXPECT_TRUE(fileSystem->supportsURI(root));
    EXPECT_FALSE(roots->hasMore());
}

TEST_F(CFileSystemTest, VolumeIdsAreThoseThatStartWithTheDiskPrefix) {
    struct Case {
        String id;
        bool isVolumeID;
    } cases[] = {
        {String("osfs:"), true},        {String("osfs:\\\\?\\Volume{1}\\"), true},
        {String("OSFS:C:\\"), false}, {String("wmdfs:player"), false},
        {String(""), false},            {String(nullptr), false},
    };
    // The prefix alone is enough, but its case matters: "OSFS:" is refused. The null string is
    // told from the empty one just for the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(fileSystem->isVolumeID(c.id), c.isVolumeID) << (c.id->isNull() ? L"(null)" : wideText(c.id));
    EXPECT_THROW(fileSystem->getVolume(String("wmdfs:player")), CInvalidVolumeIDError);
    EXPECT_THROW(fileSystem->getVolume(String(nullptr)), CInvalidVolumeIDError);

    // Disk volumes answer for "file" and the null string alone.
    for (const char* scheme : {"FILE", "shellid", "wmd", ""})
        EXPECT_FALSE(fileSystem->getVolumeIDEnum(String(scheme))->hasMore()) << scheme;
}

TEST_F(CFileSystemTest, StreamsAreTheStreamManagersOwn) {
    // A null factory is the answer for a null URI and for a plain file alike, so callers must be
    // ready for it.
    EXPECT_EQ(fileSystem->createStreamFactory(nullptr).get(), nullptr);
    EXPECT_EQ(fileSystem->createStreamFactory(uriOf(folder.file(L"a.txt"))).get(), nullptr);
}

TEST_F(CFileSystemTest, OwnedVolumeListenersLiveUntilRemoved) {
    // The destructor sets a flag that lives outside the object, so the test can tell that a
    // listener is gone without touching it.
    struct Listener : CObject, virtual IFileSystemVolumeListener {
        explicit Listener(bool& destroyed) : destroyed(destroyed) {}
        ~Listener() override { destroyed = true; }
        void onVolumeAdded(IFileSystem*, const IURI*) override {}
        void onVolumeRemoved(IFileSystem*, const IURI*) override {}
        bool& destroyed;
    };
    bool frailGone = false;
    bool ownedGone = false;
    P<Listener> frail = make<Listener>(frailGone);
    P<Listener> owned = make<Listener>(ownedGone);
    IFileSystemVolumeListener* ownedPointer = owned.get();
    fileSystem->addVolumeListener(frail);
    fileSystem->addOwnedVolumeListener(owned);
    // Gives up the test's own reference. The listener is now kept alive by the file system alone,
    // and that is what keeps ownedPointer valid for the removal below.
    owned = nullptr;
    EXPECT_FALSE(ownedGone);

    fileSystem->removeVolumeListener(ownedPointer);
    // Removing the listener releases the last reference, so it is destroyed by the time the call
    // returns.
    EXPECT_TRUE(ownedGone);
    // Removing what is not there changes nothing.
    fileSystem->removeVolumeListener(frail);
    fileSystem->removeVolumeListener(frail);
    frail = nullptr;
    // The object dies with the test's own reference, so the file system holds none to it after the
    // removal.
    EXPECT_TRUE(frailGone);
}

// --- messages

TEST_F(CFileSystemTest, MessagesComeFromTheirLocalisationKeys) {
    P<IStringLocalizer> localizer = getGlobalInstance<IStringLocalizer>();
    struct Key {
        const char* key;
        const char* text;
    };
    // Each text puts its placeholders in an order or wording unlike the default message, so a
    // match shows both that the key is looked up and that every placeholder is filled.
    for (const Key& key : std::vector<Key>{
             {"kivo.CFileSystem.CopyFileFailed", "copy %DEST% %SRC% %MSG%"},
             {"kivo.CFileSystem.DeleteFileFailed", "file %MSG% %FILE%"},
             {"kivo.CFileSystem.DeleteFolderFailed", "folder %MSG% %FOLDER%"},
             {"kivo.CFileSystem.CreateFolderFailed.FolderIsFile", "is file %DIR%"},
             {"kivo.CFileSystem.CreateFolderFailed.FolderExists", "exists %MSG% %DIR%"},
             {"kivo.CFileSystem.CreateFolderFailed", "create %MSG% %DIR%"}})
        localizer->setText(String(key.key), String(key.text));

    P<IURI> source = uriOf(folder.write(L"source.bin", kTenBytes));
    P<IURI> target = uriOf(folder.write(L"target.bin", kTenBytes));
    EXPECT_EQ(raisedBy([&] { fileSystem->copyFile(source, target, false, nullptr); }).message,
              L"copy " + textOf(target) + L" " + textOf(source) + L" " + systemText(ERROR_FILE_EXISTS));

    // Shared for reading but not for deleting, which makes the delete below fail.
    HANDLE open = CreateFileW(folder.file(L"source.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(raisedBy([&] { fileSystem->deleteFile(source, false); }).message,
              L"file " + systemText(ERROR_SHARING_VIOLATION) + L" " + nativeOf(source));
    CloseHandle(open);

    // The scratch folder itself serves twice: it holds two files, so it cannot be removed as
    // empty, and it exists, so it cannot be created.
    P<IURI> here = folderUriOf(folder.path());
    EXPECT_EQ(raisedBy([&] { fileSystem->deleteFolder(here, false); }).message,
              L"folder " + systemText(ERROR_DIR_NOT_EMPTY) + L" " + nativeOf(here));
    EXPECT_EQ(raisedBy([&] { fileSystem->createFolder(target, false); }).message, L"is file " + textOf(target));
    EXPECT_EQ(raisedBy([&] { fileSystem->createFolder(here, true); }).message,
              L"exists " + systemText(ERROR_ALREADY_EXISTS) + L" " + textOf(here));
    P<IURI> noPath = parsed(L"shellid:/AAAA");
    // The URI goes in without a slash at the end, yet the message names it with one: createFolder
    // reports the folder form. The file's URI in the "is file" message above stays as it was
    // given.
    EXPECT_EQ(raisedBy([&] { fileSystem->createFolder(noPath, false); }).message,
              L"create " + systemText(ERROR_INVALID_NAME) + L" shellid:/AAAA/");
}
