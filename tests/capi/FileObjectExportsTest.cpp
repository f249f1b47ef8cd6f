// The file-object, cursor and volume exports as a host reaches them through
// kivo.dll, on the one handle a host can pass without the file-system
// exports: NULL. What they answer on real handles is tested in the unit
// tests, where the handles are made (tests/kivo/FileSystemHandles.h).
#include "capi/HostTestSupport.h"
#include "capi/ExportOutcome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// One row of the table. The call is wrapped in a function so that exports with different result
// types all yield an ExportOutcome, and nothing runs until the loop invokes it.
struct Export {
    const char* name;
    std::function<ExportOutcome()> call;
    // The expected value as the outcome makers write it: decimal digits for a number, the text
    // itself or the marker of a null one, or one of the handle markers.
    std::wstring answer;
};

TEST(FileObjectExports, ANullHandleGetsEachFunctionsOwnAnswerAndNoError) {
    // GetFreeSpace builds its outcome by hand because numberOutcome takes a signed long long, in
    // which 18446744073709551615 (all 64 bits set) would come out as -1. The braces evaluate from
    // left to right, so the export runs before lastErrorText reads what it left. GetMountURIEnum
    // differs from CreateSubFolderCursor: it gives a handle that is not null but holds nothing.
    const std::vector<Export> exports = {
        {"FileObjectGetType", [] { return numberOutcome(KIVO_FileObjectGetType(nullptr)); }, L"-1"},
        {"FileObjectIsFile", [] { return numberOutcome(KIVO_FileObjectIsFile(nullptr)); }, L"0"},
        {"FileObjectIsFolder", [] { return numberOutcome(KIVO_FileObjectIsFolder(nullptr)); }, L"0"},
        {"FileObjectMightContainFolders", [] { return numberOutcome(KIVO_FileObjectMightContainFolders(nullptr)); },
         L"0"},
        {"FileObjectMightContainNonVirtualItems",
         [] { return numberOutcome(KIVO_FileObjectMightContainNonVirtualItems(nullptr)); }, L"0"},
        {"FileObjectGetName", [] { return textOutcome(KIVO_FileObjectGetName(nullptr)); }, kNullText},
        {"FileObjectGetURI", [] { return textOutcome(KIVO_FileObjectGetURI(nullptr)); }, L"file:///"},
        {"FileObjectGetIconURI", [] { return textOutcome(KIVO_FileObjectGetIconURI(nullptr, 1)); }, L"file:///"},
        {"FileObjectGetModifiedTimeMicros", [] { return numberOutcome(KIVO_FileObjectGetModifiedTimeMicros(nullptr)); },
         L"-1"},
        {"FileObjectCursorNext", [] { return numberOutcome(KIVO_FileObjectCursorNext(nullptr)); }, L"0"},
        {"FileObjectCursorGetAttributes", [] { return numberOutcome(KIVO_FileObjectCursorGetAttributes(nullptr)); },
         L"-1"},
        {"FileObjectCursorCreateSubFolderCursor",
         [] { return handleOutcome(KIVO_FileObjectCursorCreateSubFolderCursor(nullptr)); }, kNoHandle},
        {"FileSystemVolumeGetId", [] { return textOutcome(KIVO_FileSystemVolumeGetId(nullptr)); }, L""},
        {"FileSystemVolumeGetLabel", [] { return textOutcome(KIVO_FileSystemVolumeGetLabel(nullptr)); }, L""},
        {"FileSystemVolumeGetDeviceName", [] { return textOutcome(KIVO_FileSystemVolumeGetDeviceName(nullptr)); }, L""},
        {"FileSystemVolumeGetFreeSpace",
         [] { return ExportOutcome{std::to_wstring(KIVO_FileSystemVolumeGetFreeSpace(nullptr)), lastErrorText()}; },
         L"18446744073709551615"},
        {"FileSystemVolumeGetMountURIEnum", [] { return handleOutcome(KIVO_FileSystemVolumeGetMountURIEnum(nullptr)); },
         kHoldsNothing},
        {"FileSystemVolumeGetPhysicalSerialNumber",
         [] { return textOutcome(KIVO_FileSystemVolumeGetPhysicalSerialNumber(nullptr, L"file:///C:/")); }, kNullText},
    };
    for (const Export& e : exports) {
        // Each call clears the parse failure left before it.
        Handle uri(KIVO_IURI_CreateUri2(L"x://h:8x/"));
        // Without an error in place beforehand, the empty error expected below would also be met
        // by an export that leaves the last error alone.
        ASSERT_FALSE(hasNoLastError());
        // Value and error are compared together, so a right value with the parse failure still in
        // place fails the row. EXPECT lets the remaining rows run.
        EXPECT_EQ((ExportOutcome{e.answer, L""}), e.call()) << e.name;
    }
}

} // namespace
