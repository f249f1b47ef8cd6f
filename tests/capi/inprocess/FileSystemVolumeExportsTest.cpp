// The volume exports: what the volume of drive C: answers, and their failure
// values, which for texts tell a refused handle ("") from an error (null).
#include "kivo/kivo.h"

#include "capi/inprocess/CFailingFileObjectCursor.h"
#include "capi/inprocess/CFailingFileSystemVolume.h"
#include "capi/ExportOutcome.h"
#include "capi/inprocess/FileSystemHandles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

// The largest 64-bit value, 2^64 - 1, written in decimal because freeSpaceOutcome turns the byte
// count into text with std::to_wstring.
const wchar_t* const kAllBits = L"18446744073709551615";

// Brings the byte count into the same form as the text and handle answers, so one table can
// compare them all. The export has already run when the body starts, so the error read here is the
// one it left.
ExportOutcome freeSpaceOutcome(KIVO_UINT64 bytes) {
    std::wstring error = lastErrorText();
    return {std::to_wstring(bytes), error};
}

// One row of the table: call hides the export's own signature, refused is the value for a handle
// that is no volume, failed the value when the volume itself raises an error.
struct Export {
    const char* name;
    std::function<ExportOutcome(KIVO_HANDLE)> call;
    std::wstring refused;
    std::wstring failed;
};

// Built on the first call and then shared by the two tests that loop over it. Free space gives the
// same number in both cases and the serial number the same null, so there only the error text
// tells a refusal from a failure.
const std::vector<Export>& volumeExports() {
    static const std::vector<Export> exports = {
        {"GetId", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetId(h)); }, L"", kNullText},
        {"GetLabel", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetLabel(h)); }, L"", kNullText},
        {"GetDeviceName", [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetDeviceName(h)); }, L"",
         kNullText},
        {"GetFreeSpace", [](KIVO_HANDLE h) { return freeSpaceOutcome(KIVO_FileSystemVolumeGetFreeSpace(h)); },
         kAllBits, kAllBits},
        {"GetMountURIEnum", [](KIVO_HANDLE h) { return handleOutcome(KIVO_FileSystemVolumeGetMountURIEnum(h)); },
         kHoldsNothing, kNoHandle},
        {"GetPhysicalSerialNumber",
         [](KIVO_HANDLE h) { return textOutcome(KIVO_FileSystemVolumeGetPhysicalSerialNumber(h, L"file:///C:/")); },
         kNullText, kNullText},
    };
    return exports;
}

TEST(FileSystemVolumeExportsTest, RefusedHandlesGiveTheirOwnAnswerAndNoError) {
    Handle empty(handleOf(nullptr));
    // The temporary that make returns ends with this statement; the test relies on the handle to
    // keep the object alive after it.
    Handle item(handleOf(make<CFailingFileObjectCursor>().get()));
    Handle text(capi::toStringHandle(String(L"osfs:C:\\")));
    // The pairs only borrow the raw handles, so the three Handle objects above must outlive this
    // list.
    const std::vector<std::pair<const char*, KIVO_HANDLE>> refused = {{"null", nullptr},
                                                                      {"holding nothing", empty.get()},
                                                                      {"of a file object", item.get()},
                                                                      {"of a text", text.get()}};
    // Six exports with four handles each make 24 calls, and each must also leave the error text
    // empty.
    for (const Export& e : volumeExports()) {
        for (const auto& handle : refused)
            EXPECT_EQ((ExportOutcome{e.refused, L""}), e.call(handle.second)) << e.name << ", handle " << handle.first;
    }
}

TEST(FileSystemVolumeExportsTest, AFailingVolumeGivesTheFailureValueAndLeavesItsError) {
    Handle failing(handleOf(make<CFailingFileSystemVolume>().get()));
    // An error's text is its type, a colon with a space, and its message.
    const std::wstring error = std::wstring(CFailingFileSystemVolume::type()) + L": " +
                               CFailingFileSystemVolume::message();
    for (const Export& e : volumeExports())
        EXPECT_EQ((ExportOutcome{e.failed, error}), e.call(failing.get())) << e.name;
}

TEST(FileSystemVolumeExportsTest, TheSerialNumberTextIsTestedBeforeTheHandle) {
    // The failing volume would leave its error had it been asked.
    Handle failing(handleOf(make<CFailingFileSystemVolume>().get()));
    // A failing volume would give kNullText as well, so it is the empty error that shows the
    // volume was not asked.
    EXPECT_EQ((ExportOutcome{kNullText, L""}),
              textOutcome(KIVO_FileSystemVolumeGetPhysicalSerialNumber(failing.get(), nullptr)));
}

class DriveCVolumeExportsTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so each opens its own handle. A failed lookup
    // leaves it null, which the tests check first.
    Handle volume{volumeHandleFromURI(L"file:///C:/")};
};

TEST_F(DriveCVolumeExportsTest, AnswersItsIdLabelAndDevice) {
    ASSERT_NE(nullptr, volume.get());
    const std::wstring id = takeText(KIVO_FileSystemVolumeGetId(volume.get()));
    EXPECT_EQ(0u, id.find(L"osfs:")) << id;
    // The id must also be in the enumeration, so looking up by URI and listing the volumes agree
    // on it.
    const std::vector<std::wstring> ids = volumeIds();
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id)) << id;

    // A drive without a label leaves this empty, and the export must then give an empty text too.
    wchar_t label[MAX_PATH + 1] = L"";
    ASSERT_TRUE(GetVolumeInformationW(L"C:\\", label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(std::wstring(label), takeText(KIVO_FileSystemVolumeGetLabel(volume.get())));
    EXPECT_FALSE(Text(KIVO_FileSystemVolumeGetDeviceName(volume.get())).isNull());
    EXPECT_TRUE(hasNoLastError());

    // The id names the same volume again.
    Handle byId(volumeHandle(id));
    ASSERT_NE(nullptr, byId.get());
    EXPECT_EQ(id, takeText(KIVO_FileSystemVolumeGetId(byId.get())));
}

TEST_F(DriveCVolumeExportsTest, FreeSpaceIsTheDrivesFreeSpace) {
    ASSERT_NE(nullptr, volume.get());
    ULARGE_INTEGER before, after;
    // The last argument receives all free bytes of the disk; the one for the bytes a user's quota
    // allows is passed as null. The export's answer is bracketed by a reading before it and one
    // after.
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", nullptr, nullptr, &before));
    const KIVO_UINT64 free = KIVO_FileSystemVolumeGetFreeSpace(volume.get());
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", nullptr, nullptr, &after));
    // Other programs write to the disk meanwhile.
    const KIVO_UINT64 slack = 256ULL << 20;
    // The slack is added to free instead of taken from the minimum, because unsigned subtraction
    // would wrap on a disk with under 256 MiB free. The failure value wraps here, to 268435455,
    // but cannot pass the upper bound below.
    EXPECT_GE(free + slack, std::min(before.QuadPart, after.QuadPart));
    EXPECT_LE(free, std::max(before.QuadPart, after.QuadPart) + slack);
}

TEST_F(DriveCVolumeExportsTest, IsMountedAtTheDrivesRoot) {
    ASSERT_NE(nullptr, volume.get());
    Handle mounts(KIVO_FileSystemVolumeGetMountURIEnum(volume.get()));
    ASSERT_NE(nullptr, mounts.get());
    std::vector<std::wstring> uris;
    while (KIVO_EnumHasMore(mounts.get()))
        uris.push_back(nextURIText(mounts.get()));
    // A volume can be mounted at folders too, so the root is searched for among all the URIs, in
    // no fixed order.
    EXPECT_NE(uris.end(), std::find(uris.begin(), uris.end(), L"file:///C:/"));
}

TEST_F(DriveCVolumeExportsTest, TheSerialNumberIsOnlyForDriveURIs) {
    ASSERT_NE(nullptr, volume.get());
    EXPECT_FALSE(Text(KIVO_FileSystemVolumeGetPhysicalSerialNumber(volume.get(), L"file:///C:/")).isNull());
    EXPECT_TRUE(hasNoLastError());
    // A share has no drive: no number, which reaches the host as an empty text.
    EXPECT_EQ((ExportOutcome{L"", L""}),
              textOutcome(KIVO_FileSystemVolumeGetPhysicalSerialNumber(volume.get(), L"file://server/share/x")));
    // A null text alone would look like the answer to a missing URI; here the error comes with it.
    EXPECT_EQ((ExportOutcome{kNullText, L"Error: This type URI is not supported."}),
              textOutcome(KIVO_FileSystemVolumeGetPhysicalSerialNumber(volume.get(), L"http://example.com/")));
}

} // namespace
