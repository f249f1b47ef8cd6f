/*
 * Checks the text rules for paths and ids of portable devices: the normal form of a folder path,
 * which paths count as the root, and how a serial number or a file extension is cut from a longer
 * text. The tables also fix the answers for empty and malformed input.
 */
#include "kivo/filesystem/wmd/DevicePaths.h"

#include "kivo/IString.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::wideText;

// Backslashes turn into slashes and a doubled leading slash shrinks to one, so "//A/" gives "/A/";
// the empty path becomes the root.
TEST(DevicePathsTest, FolderPathsStartAndEndWithASlash) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"", L"/"}, {L"/", L"/"}, {L"\\", L"/"}, {L"A", L"/A/"}, {L"//A/", L"/A/"}, {L"A\\B", L"/A/B/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideText(normalizeFolderPath(String(c.path))), c.folder) << c.path;
}

TEST(DevicePathsTest, TheRootIsTheEmptyPathASlashOrABackslash) {
    for (const wchar_t* root : {L"", L"/", L"\\"})
        EXPECT_TRUE(isDeviceRootPath(String(root))) << root;
    EXPECT_TRUE(isDeviceRootPath(String(nullptr)));
    for (const wchar_t* other : {L"//", L"A", L"/A"})
        EXPECT_FALSE(isDeviceRootPath(String(other))) << other;
}

// The id is split at '#'. From "usb#vid_1#0000ABC123#{guid}" the piece 0000ABC123 is taken and
// loses its leading zeros; "000" is thus left empty. Outer blanks go, while '&', slashes,
// backslashes and inner blanks become '-'. Two pieces or fewer give a null string.
TEST(DevicePathsTest, TheSerialNumberIsTheSecondToLastPieceOfTheId) {
    struct Case {
        const wchar_t* id;
        const wchar_t* serial;
    } cases[] = {
        {L"usb#vid_1#0000ABC123#{guid}", L"ABC123"},
        {L"usb#vid_1#12&34#{guid}", L"12-34"},
        {L"usb#vid_1# a\\b/c #{guid}", L"a-b-c"},
        {L"usb##x#vid_1#SER#{guid}", L"SER"},
        {L"usb#000#{guid}", L""},
        {L"a#b", L"~"},
        {L"plain", L"~"},
    };
    for (const Case& c : cases) {
        // "~" stands for null, which keeps a missing serial number apart from an empty one.
        String serial = serialNumberFromDeviceId(String(c.id));
        EXPECT_EQ(serial->isNull() ? L"~" : wideText(serial), c.serial) << c.id;
    }
}

// The dot is put in front even when the name has none, so "readme" gives ".readme". Empty and null
// names give an empty text.
TEST(DevicePathsTest, ExtensionsAreTheLastDottedPiece) {
    struct Case {
        const wchar_t* name;
        const wchar_t* extension;
    } cases[] = {
        {L"a.b.MP3", L".MP3"}, {L"readme", L".readme"}, {L"", L""}, {L"song.mp3", L".mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideText(getExtensionOf(String(c.name))), c.extension) << c.name;
    EXPECT_EQ(wideText(getExtensionOf(String(nullptr))), L"");
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
