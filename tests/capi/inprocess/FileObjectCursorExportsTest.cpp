// The cursor exports: stepping a disk folder, descending into its folders,
// and their failure values for every kind of handle they refuse and for a
// cursor that fails.
#include "kivo/kivo.h"

#include "capi/inprocess/CFailingFileObjectCursor.h"
#include "capi/inprocess/CFailingFileSystemVolume.h"
#include "capi/ExportOutcome.h"
#include "capi/inprocess/FileSystemHandles.h"
#include "kivo/StdWString.h"
#include "kivo/IPathes.h"
#include "kivo/StdWString.h"
#include "kivo/win32/DiskEntrySetup.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

// Runs the cursor exports through handles alone, as a host would. A table pairs each export with
// its failure value, and the refusal and failure tests run every row against handles of the wrong
// sort and a cursor that throws, comparing value and last error together. The other tests fill a
// scratch folder, open a cursor on its URI and step it with Next before reading an entry, since
// the same handle then answers for the entry it stands on.
std::wstring uriTextOf(const std::wstring& path) {
    return wideOf(nativePathToUri(stringOf(path))->toString());
}

// One row of the table. The same failure text serves a refused handle and a throwing cursor; what
// tells the two apart is the error part of the outcome, empty for the first and filled for the
// second.
struct Export {
    const char* name;
    std::function<ExportOutcome(KIVO_HANDLE)> call;
    std::wstring failure;
};

const std::vector<Export>& cursorExports() {
    // Attributes fail with -1 because 0 is a real answer: a plain file in the stepping test
    // reports 0.
    static const std::vector<Export> exports = {
        {"Next", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectCursorNext(h)); }, L"0"},
        {"GetAttributes", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectCursorGetAttributes(h)); }, L"-1"},
        {"CreateSubFolderCursor",
         [](KIVO_HANDLE h) { return handleOutcome(KIVO_FileObjectCursorCreateSubFolderCursor(h)); }, kNoHandle},
    };
    return exports;
}

class FileObjectCursorExportsTest : public ::testing::Test {
protected:
    // The trailing backslash makes this a folder URI ending in "/", so tests can append an entry's
    // name directly.
    std::wstring folderURI() const { return uriTextOf(scratch.path() + L"\\"); }

    // GoogleTest builds a new fixture for each test, so entries written by one test don't turn up
    // in another's listing.
    ScratchFolder scratch;
};

TEST_F(FileObjectCursorExportsTest, RefusedHandlesGiveTheFailureValueAndNoError) {
    scratch.write(L"plain.txt", {1});
    // A file object that is no cursor must be refused too. Without the assertion below, a failed
    // open would merely repeat the null case.
    Handle file(fileObjectHandle(uriTextOf(scratch.file(L"plain.txt"))));
    ASSERT_NE(nullptr, file.get());
    Handle empty(handleOf(nullptr));
    Handle volume(handleOf(make<CFailingFileSystemVolume>().get()));
    Handle text(capi::toStringHandle(String(L"file:///C:/")));
    // These pairs carry bare handles, so the Handle locals above must stay in scope until the
    // loops end.
    const std::vector<std::pair<const char*, KIVO_HANDLE>> refused = {{"null", nullptr},
                                                                      {"holding nothing", empty.get()},
                                                                      {"of a file object", file.get()},
                                                                      {"of a volume", volume.get()},
                                                                      {"of a text", text.get()}};
    for (const Export& e : cursorExports()) {
        for (const auto& handle : refused)
            EXPECT_EQ((ExportOutcome{e.failure, L""}), e.call(handle.second)) << e.name << ", handle " << handle.first;
    }
}

TEST_F(FileObjectCursorExportsTest, AFailingCursorGivesTheFailureValueAndLeavesItsError) {
    Handle failing(handleOf(make<CFailingFileObjectCursor>().get()));
    // Gives "Test error: The item is out of reach.", the type and message joined as the last error
    // reports them.
    const std::wstring error = std::wstring(CFailingFileObjectCursor::type()) + L": " +
                               CFailingFileObjectCursor::message();
    for (const Export& e : cursorExports())
        EXPECT_EQ((ExportOutcome{e.failure, error}), e.call(failing.get())) << e.name;
}

TEST_F(FileObjectCursorExportsTest, SteppingAFolderGivesEachEntryOnce) {
    const std::wstring early = scratch.write(L"early.txt", {1, 2, 3});
    ASSERT_TRUE(setLastWriteTime(early, kUnixEpochTicks));
    const std::wstring locked = scratch.write(L"locked.bin", {});
    // Win32's read-only bit is 1, yet the listing below expects 2 for this file: the export has
    // its own attribute values and doesn't pass the system's through.
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr);
    Handle cursor(folderCursorHandle(folderURI()));
    ASSERT_NE(nullptr, cursor.get());

    // "name type attributes uri" of each entry, sorted: the order is the system's.
    std::vector<std::wstring> entries;
    while (KIVO_FileObjectCursorNext(cursor.get())) {
        const std::wstring name = takeText(KIVO_FileObjectGetName(cursor.get()));
        entries.push_back(name + L" " + std::to_wstring(KIVO_FileObjectGetType(cursor.get())) + L" " +
                          std::to_wstring(KIVO_FileObjectCursorGetAttributes(cursor.get())) + L" " +
                          takeText(KIVO_FileObjectGetURI(cursor.get())));
        // The file was set to the Unix epoch, and 2208988800 seconds are 25567 days, the span from
        // 1900 to 1970. The export therefore counts microseconds from the start of 1900.
        if (name == L"early.txt")
            EXPECT_EQ(2208988800000000LL, KIVO_FileObjectGetModifiedTimeMicros(cursor.get()));
    }
    std::sort(entries.begin(), entries.end());
    const std::wstring folder = folderURI();
    // For "sub" the type is 1, the attributes are 0 although Win32 marks it as a directory, and
    // the URI gains a closing "/".
    EXPECT_EQ((std::vector<std::wstring>{L"early.txt 0 0 " + folder + L"early.txt",
                                         L"locked.bin 0 2 " + folder + L"locked.bin",
                                         L"sub 1 0 " + folder + L"sub/"}),
              entries);
    EXPECT_TRUE(hasNoLastError());
    // The end stays the end.
    EXPECT_EQ(0, KIVO_FileObjectCursorNext(cursor.get()));
}

TEST_F(FileObjectCursorExportsTest, AnEmptyFolderEndsAtTheFirstStep) {
    // Win32 lists "." and ".." even in an empty folder, so the cursor has to pass over them to end
    // at once.
    Handle cursor(folderCursorHandle(folderURI()));
    ASSERT_NE(nullptr, cursor.get());
    EXPECT_EQ(0, KIVO_FileObjectCursorNext(cursor.get()));
    // Next returns 0 both at the end and on failure; only the empty last error shows that this was
    // the end.
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(FileObjectCursorExportsTest, ASubFolderCursorListsTheFolderAndOutlivesItsParent) {
    CreateDirectoryW(scratch.file(L"sub").c_str(), nullptr);
    scratch.write(L"sub\\inner.bin", {1, 2});
    // Held as a bare handle because the test releases it itself, halfway through.
    KIVO_HANDLE parent = folderCursorHandle(folderURI());
    ASSERT_NE(nullptr, parent);
    ASSERT_EQ(1, KIVO_FileObjectCursorNext(parent));
    Handle sub(KIVO_FileObjectCursorCreateSubFolderCursor(parent));
    // Released before the sub cursor's first step, so that cursor can't lean on its parent for the
    // folder's path or entries.
    KIVO_IBase_Release(parent);
    ASSERT_NE(nullptr, sub.get());

    ASSERT_EQ(1, KIVO_FileObjectCursorNext(sub.get()));
    EXPECT_EQ(L"inner.bin", takeText(KIVO_FileObjectGetName(sub.get())));
    EXPECT_EQ(folderURI() + L"sub/inner.bin", takeText(KIVO_FileObjectGetURI(sub.get())));
    EXPECT_EQ(0, KIVO_FileObjectCursorNext(sub.get()));
}

TEST_F(FileObjectCursorExportsTest, ASubFolderCursorOfAFileIsRefusedWithAnError) {
    scratch.write(L"plain.txt", {1});
    Handle cursor(folderCursorHandle(folderURI()));
    ASSERT_NE(nullptr, cursor.get());
    ASSERT_EQ(1, KIVO_FileObjectCursorNext(cursor.get()));

    // Unlike a refused handle, which leaves no error, a cursor standing on a file is accepted and
    // then fails, so the same null result comes with an error text.
    EXPECT_EQ((ExportOutcome{kNoHandle, L"Error: The file object is not a folder."}),
              handleOutcome(KIVO_FileObjectCursorCreateSubFolderCursor(cursor.get())));
    // The cursor itself is unharmed.
    EXPECT_EQ(L"plain.txt", takeText(KIVO_FileObjectGetName(cursor.get())));
}

} // namespace
