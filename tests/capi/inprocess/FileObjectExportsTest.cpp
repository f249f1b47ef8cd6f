// The file-object exports: what they answer for disk files and folders and
// for a cursor's current item, and their failure values for every kind of
// handle they refuse and for an object that fails.
#include "kivo/kivo.h"

#include "capi/inprocess/CFailingFileObjectCursor.h"
#include "capi/inprocess/CFailingFileSystemVolume.h"
#include "capi/ExportOutcome.h"
#include "capi/inprocess/FileSystemHandles.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"
#include "kivo/StdWString.h"
#include "kivo/IPathes.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileSystem.h"
#include "kivo/win32/DiskEntrySetup.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

// Checks the file-object exports at two levels. Table rows turn each export's result and last
// error into one comparable outcome, and run against refused handles and objects that throw,
// without touching the disk. The disk tests then open real items by URI and compare names, types,
// times and icons. Cursor handles go through the same exports, answering for their current entry
// once Next has been called. The file root text recurs throughout as the answer when there is no
// URI to give.
const wchar_t* const kFileRoot = L"file:///";

// A path ending in a backslash gives a URI ending in "/", which is how the tests below name
// folders.
std::wstring uriTextOf(const std::wstring& path) {
    return wideOf(nativePathToUri(stringOf(path))->toString());
}

// The shell's icon of the item, as the export gives it: "file:///" for none.
std::wstring shellIconText(const std::wstring& uri, bool open) {
    // Asks the file system class directly, so the expected text follows the icons of the machine
    // running the test; a fixed path would not hold everywhere.
    P<IURI> icon = win32::CFileSystem::getShellIconURI(P<IURI>(CURI::create(stringOf(uri))), open);
    return icon ? wideOf(icon->toString()) : kFileRoot;
}

// Fails like its base, except that it has neither a URI nor an icon.
class CItemWithoutURIs : public CFailingFileObjectCursor {
public:
    // Null is a valid answer here and no failure, so the exports must turn it into the file root
    // without setting an error.
    P<IURI> getURI() override { return nullptr; }
    P<IURI> getIconURI(bool) override { return nullptr; }
};

// One row of the table. A call takes only the handle, so an export with a further argument gets a
// row for each value tried, as GetIconURI does for closed and open.
struct Export {
    const char* name;
    std::function<ExportOutcome(KIVO_HANDLE)> call;
    // The value for a refused handle and for a failing object.
    std::wstring failure;
};

const std::vector<Export>& fileObjectExports() {
    // The failure values differ in how much they tell. For the type, -1 can't be mistaken for a
    // file, which is 0, but the yes-or-no exports fail with 0, the same as a plain no. A missing
    // name is a null text, while a missing URI is the file root.
    static const std::vector<Export> exports = {
        {"GetType", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectGetType(h)); }, L"-1"},
        {"IsFile", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectIsFile(h)); }, L"0"},
        {"IsFolder", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectIsFolder(h)); }, L"0"},
        {"MightContainFolders", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectMightContainFolders(h)); },
         L"0"},
        {"MightContainNonVirtualItems",
         [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectMightContainNonVirtualItems(h)); }, L"0"},
        {"GetName", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileObjectGetName(h)); }, kNullText},
        {"GetURI", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileObjectGetURI(h)); }, kFileRoot},
        {"GetIconURI closed", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileObjectGetIconURI(h, 0)); }, kFileRoot},
        {"GetIconURI open", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileObjectGetIconURI(h, 1)); }, kFileRoot},
        {"GetModifiedTimeMicros", [](KIVO_HANDLE h) { return numberOutcome(KIVO_FileObjectGetModifiedTimeMicros(h)); },
         L"-1"},
    };
    return exports;
}

TEST(FileObjectExportsTest, RefusedHandlesGiveTheFailureValueAndNoError) {
    Handle empty(handleOf(nullptr));
    Handle volume(handleOf(make<CFailingFileSystemVolume>().get()));
    Handle text(capi::toStringHandle(String(L"file:///C:/")));
    // Cursors are absent from this list because these exports accept them: a cursor handle answers
    // for its current item.
    const std::vector<std::pair<const char*, KIVO_HANDLE>> refused = {
        {"null", nullptr}, {"holding nothing", empty.get()}, {"of a volume", volume.get()}, {"of a text", text.get()}};
    for (const Export& e : fileObjectExports()) {
        for (const auto& handle : refused)
            EXPECT_EQ((ExportOutcome{e.failure, L""}), e.call(handle.second)) << e.name << ", handle " << handle.first;
    }
}

TEST(FileObjectExportsTest, AFailingObjectGivesTheFailureValueAndLeavesItsError) {
    // The failing object is a cursor, which also implements the file-object getters, so the one
    // class serves both groups of exports. Every getter throws, so each row has to catch the error
    // and return its own failure value.
    Handle failing(handleOf(make<CFailingFileObjectCursor>().get()));
    const std::wstring error = std::wstring(CFailingFileObjectCursor::type()) + L": " +
                               CFailingFileObjectCursor::message();
    for (const Export& e : fileObjectExports())
        EXPECT_EQ((ExportOutcome{e.failure, error}), e.call(failing.get())) << e.name;
}

TEST(FileObjectExportsTest, AnObjectWithoutURIsGivesTheFileRootAndNoError) {
    Handle item(handleOf(make<CItemWithoutURIs>().get()));
    // The item's other getters still throw, so an export that consulted one of them, such as the
    // name, would leave "Test error: The item is out of reach." and fail the comparison.
    EXPECT_EQ((ExportOutcome{kFileRoot, L""}), textOutcome(KIVO_FileObjectGetURI(item.get())));
    EXPECT_EQ((ExportOutcome{kFileRoot, L""}), textOutcome(KIVO_FileObjectGetIconURI(item.get(), 0)));
    EXPECT_EQ((ExportOutcome{kFileRoot, L""}), textOutcome(KIVO_FileObjectGetIconURI(item.get(), 1)));
}

// Only the tests using this fixture get a scratch folder; the plain tests above need none.
class FileObjectDiskExportsTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
};

TEST_F(FileObjectDiskExportsTest, AFileHandleAnswersForItsFile) {
    // The space in the name checks that GetName gives it back as a space, whatever form it takes
    // in the URI.
    const std::wstring path = scratch.write(L"report 1.txt", {1, 2, 3});
    ASSERT_TRUE(setLastWriteTime(path, kUnixEpochTicks));
    const std::wstring uri = uriTextOf(path);
    Handle file(fileObjectHandle(uri));
    ASSERT_NE(nullptr, file.get());

    EXPECT_EQ(0, KIVO_FileObjectGetType(file.get()));
    EXPECT_EQ(1, KIVO_FileObjectIsFile(file.get()));
    EXPECT_EQ(0, KIVO_FileObjectIsFolder(file.get()));
    EXPECT_EQ(0, KIVO_FileObjectMightContainFolders(file.get()));
    EXPECT_EQ(0, KIVO_FileObjectMightContainNonVirtualItems(file.get()));
    EXPECT_EQ(L"report 1.txt", takeText(KIVO_FileObjectGetName(file.get())));
    EXPECT_EQ(uri, takeText(KIVO_FileObjectGetURI(file.get())));
    // The epoch set above, as microseconds counted from the start of 1900: 25567 days of 86400
    // seconds make 2208988800 seconds.
    EXPECT_EQ(2208988800000000LL, KIVO_FileObjectGetModifiedTimeMicros(file.get()));
    // Several answers above are 0, which is also those exports' failure value, so the last error
    // is checked as well.
    EXPECT_TRUE(hasNoLastError());
}

TEST_F(FileObjectDiskExportsTest, OnlyChoiceOneAsksForTheOpenIcon) {
    CreateDirectoryW(scratch.file(L"box").c_str(), nullptr);
    const std::wstring uri = uriTextOf(scratch.file(L"box") + L"\\");
    Handle folder(fileObjectHandle(uri));
    ASSERT_NE(nullptr, folder.get());

    EXPECT_EQ(shellIconText(uri, true), takeText(KIVO_FileObjectGetIconURI(folder.get(), 1)));
    // The choice isn't read as a C truth value: 2 and -1 are nonzero, yet they must give the
    // closed icon just as 0 does.
    for (int choice : {0, 2, -1})
        EXPECT_EQ(shellIconText(uri, false), takeText(KIVO_FileObjectGetIconURI(folder.get(), choice))) << choice;
}

TEST_F(FileObjectDiskExportsTest, ACursorHandleAnswersForTheItemItStandsOn) {
    scratch.write(L"plain.txt", {1});
    CreateDirectoryW(scratch.file(L"inner").c_str(), nullptr);
    const std::wstring folder = uriTextOf(scratch.path() + L"\\");
    Handle cursor(folderCursorHandle(folder));
    ASSERT_NE(nullptr, cursor.get());

    int seen = 0;
    while (KIVO_FileObjectCursorNext(cursor.get())) {
        const std::wstring name = takeText(KIVO_FileObjectGetName(cursor.get()));
        // The system decides the order of the entries, so the expected values follow from the name
        // and not from the step.
        const bool isFolder = name == L"inner";
        EXPECT_EQ(isFolder ? 1 : 0, KIVO_FileObjectGetType(cursor.get())) << name;
        EXPECT_EQ(isFolder ? 1 : 0, KIVO_FileObjectIsFolder(cursor.get())) << name;
        EXPECT_EQ(isFolder ? 0 : 1, KIVO_FileObjectIsFile(cursor.get())) << name;
        // The folder "inner" is empty and still answers 1: the export says what an item might
        // hold, not what it does hold.
        EXPECT_EQ(isFolder ? 1 : 0, KIVO_FileObjectMightContainFolders(cursor.get())) << name;
        EXPECT_EQ(folder + name + (isFolder ? L"/" : L""), takeText(KIVO_FileObjectGetURI(cursor.get()))) << name;
        ++seen;
    }
    // Without this count, a cursor that ended at once would skip every check in the loop and the
    // test would pass.
    EXPECT_EQ(2, seen);
}

} // namespace
