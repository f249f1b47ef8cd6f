/*
 * Checks the wmd URIs that name a file on a device: the path is the place on the device and the
 * fragment is the device id. makeDeviceURI joins id, root and child path, while getDevicePath and
 * getFragmentOf take the parts out again. The last test covers volume ids, which carry the same
 * device id behind a prefix.
 */
#include "kivo/filesystem/wmd/DeviceURIs.h"

#include "kivo/CURI.h"
#include "kivo/GetFragmentOf.h"
#include "kivo/IString.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::wideText;

// An id that is empty or null, or an empty root, gives a null pointer and no exception, so callers
// have to check the result.
TEST(DeviceURIsTest, WithoutAnIdOrARootThereIsNoURI) {
    EXPECT_EQ(makeDeviceURI(String(""), String("/"), String(nullptr)).get(), nullptr);
    EXPECT_EQ(makeDeviceURI(String(nullptr), String("/"), String(nullptr)).get(), nullptr);
    EXPECT_EQ(makeDeviceURI(String("player"), String(""), String(nullptr)).get(), nullptr);
}

TEST(DeviceURIsTest, TheRootURIHasAnEmptyHostTheSlashAndTheIdAsFragment) {
    P<IURI> root = makeDeviceURI(String("player"), String("/"), String(nullptr));
    EXPECT_EQ(wideText(root->toString()), L"wmd:///#player");
    EXPECT_EQ(wideText(getDevicePath(root.get())), L"/");
    // A child path that is empty or begins with a slash is not resolved: the answer is the URI of
    // the root itself, so "/Music" does not lead to the folder.
    for (const wchar_t* absolute : {L"/Music", L""})
        EXPECT_EQ(wideText(makeDeviceURI(String("player"), String("/"), String(absolute))->toString()),
                  L"wmd:///#player")
            << absolute;
}

TEST(DeviceURIsTest, AChildPathIsResolvedBelowTheRoot) {
    P<IURI> song = makeDeviceURI(String("player"), String("/"), String("Music/a.mp3"));
    EXPECT_EQ(wideText(getDevicePath(song.get())), L"/Music/a.mp3");
    EXPECT_EQ(wideText(getFragmentOf(song.get())), L"player");
    // The root passed in may be a folder below the device's root; its closing slash keeps "Music"
    // in the joined path. The blank in the name comes back as a blank.
    P<IURI> inFolder = makeDeviceURI(String("player"), String("/Music/"), String("a b.mp3"));
    EXPECT_EQ(wideText(getDevicePath(inFolder.get())), L"/Music/a b.mp3");
}

TEST(DeviceURIsTest, AnIdWithReservedCharactersComesBackFromTheText) {
    // The '#' and '?' in the id are delimiters in a URI. Going through the text and back shows
    // that toString escapes them well enough for the parser to find one fragment, the whole id.
    const wchar_t* id = L"\\\\?\\usb#vid_1?x#SER#{guid}";
    P<IURI> built = makeDeviceURI(String(id), String("/"), String("Music/"));
    P<IURI> parsed = CURI::create(built->toString());
    EXPECT_EQ(wideText(getFragmentOf(parsed.get())), id);
    EXPECT_EQ(wideText(getDevicePath(parsed.get())), L"/Music/");
}

// Both slashes of a leading pair go, so "//Music" becomes the relative "Music" and "///Music"
// keeps its third slash. A single slash stays.
TEST(DeviceURIsTest, OneLeadingDoubleSlashIsDroppedFromTheDevicePath) {
    struct Case {
        const wchar_t* path;
        const wchar_t* devicePath;
    } cases[] = {{L"//Music", L"Music"}, {L"/Music", L"/Music"}, {L"///Music", L"/Music"}};
    for (const Case& c : cases) {
        P<IURI> uri = CURI::createFromParts(String("wmd"), String(c.path), String(nullptr), String(nullptr),
                                            String(nullptr), String(nullptr), String("player"));
        EXPECT_EQ(wideText(getDevicePath(uri.get())), c.devicePath) << c.path;
    }
}

// The prefix is matched in any case, but the id keeps its own: "WMDFS:Player" gives "Player".
// Without the prefix the whole text is the id, and the prefix alone gives an empty one.
TEST(DeviceURIsTest, VolumeIdsCarryTheDeviceIdAfterThePrefixInAnyCase) {
    struct Case {
        const wchar_t* volumeId;
        const wchar_t* deviceId;
    } cases[] = {{L"wmdfs:player", L"player"}, {L"WMDFS:Player", L"Player"}, {L"player", L"player"},
                 {L"wmdfs:", L""}};
    for (const Case& c : cases)
        EXPECT_EQ(wideText(deviceIdOfVolumeId(String(c.volumeId))), c.deviceId) << c.volumeId;
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
