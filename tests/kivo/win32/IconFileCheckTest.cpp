#include "kivo/win32/IconFileCheck.h"

#include "crashhandler/CScopedLibrary.h"
#include "kivo/win32/IconFileBuilder.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::test;

namespace {

struct FileCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

IconImageSpec spec(int32_t width, int32_t height, uint16_t bitCount) {
    IconImageSpec image;
    image.width = width;
    image.height = height;
    image.bitCount = bitCount;
    return image;
}

// The image with one of its fields set to the value.
IconImageSpec with(IconImageSpec image, uint32_t IconImageSpec::*field, uint32_t value) {
    image.*field = value;
    return image;
}

uint32_t IconImageSpec::*const kHeaderSize = &IconImageSpec::headerSize;
uint32_t IconImageSpec::*const kCompression = &IconImageSpec::compression;
uint32_t IconImageSpec::*const kColoursUsed = &IconImageSpec::coloursUsed;
uint32_t IconImageSpec::*const kMissingBytes = &IconImageSpec::missingBytes;

std::vector<uint8_t> oneImage(const IconImageSpec& image, uint8_t side = 32, uint16_t bitCount = 32) {
    IconEntry entry;
    entry.image = iconImage(image);
    entry.width = side;
    entry.height = side;
    entry.bitCount = bitCount;
    return iconFile({entry});
}

std::vector<uint8_t> pngImage() {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes.resize(64, 0);
    return bytes;
}

// A file of one sound image whose entry is changed.
std::vector<uint8_t> withEntry(int64_t lengthChange, int64_t offsetChange) {
    IconEntry entry;
    entry.image = iconImage(IconImageSpec());
    entry.lengthChange = lengthChange;
    entry.offsetChange = offsetChange;
    return iconFile({entry});
}

// A sound file with the 16-bit field at the offset set to the value.
std::vector<uint8_t> withField16(size_t offset, uint16_t value) {
    std::vector<uint8_t> bytes = oneImage(IconImageSpec());
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    return bytes;
}

// A sound 32 x 32 file whose header's 32-bit field at the offset (4 width,
// 8 height) is set to the value.
std::vector<uint8_t> withHeaderField(size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = oneImage(IconImageSpec());
    for (int i = 0; i < 4; ++i)
        bytes[22 + offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<uint8_t> withHeaderHeight(uint32_t height) {
    return withHeaderField(8, height);
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

} // namespace

TEST(IconFileCheckTest, IconFilesOfEveryKindWritersMakePass) {
    IconEntry small;
    small.image = iconImage(spec(16, 32, 32));
    small.width = small.height = 16;
    IconEntry middle;
    middle.image = iconImage(spec(32, 64, 8));
    middle.bitCount = 8;
    IconEntry large;
    large.image = pngImage();
    large.width = large.height = 0;
    IconEntry spare;
    spare.image = iconImage(IconImageSpec());
    // Writers of 32-bit images leave the mask out of the image's bytes; the
    // system reads it from the image after.
    IconEntry maskless;
    maskless.image = iconImage(IconImageSpec());
    maskless.lengthChange = -4 * 32;
    IconEntry bare;
    bare.image = iconImage(with(IconImageSpec(), kMissingBytes, 4 * 32));
    std::vector<uint8_t> padded = iconImage(IconImageSpec());
    padded.resize(padded.size() + 16, 0);
    IconEntry roomy;
    roomy.image = padded;

    const FileCase cases[] = {
        {"32 bits, 32 x 32", oneImage(IconImageSpec())},
        {"1 bit, two colours", oneImage(spec(32, 64, 1), 32, 1)},
        {"4 bits, 16 x 16", oneImage(spec(16, 32, 4), 16, 4)},
        {"8 bits, 48 x 48", oneImage(spec(48, 96, 8), 48, 8)},
        {"8 bits, a table of 100 colours", oneImage(with(spec(32, 64, 8), kColoursUsed, 100), 32, 8)},
        {"24 bits, 15 x 15 with padded rows", oneImage(spec(15, 30, 24), 15, 24)},
        {"16 bits with colour masks", oneImage(with(spec(32, 64, 16), kCompression, BI_BITFIELDS), 32, 16)},
        {"32 bits with colour masks", oneImage(with(IconImageSpec(), kCompression, BI_BITFIELDS))},
        {"256 x 256, written 0 in the directory", oneImage(spec(256, 512, 32), 0)},
        {"bit count 0 in the directory", oneImage(IconImageSpec(), 32, 0)},
        {"directory size unlike the header's", oneImage(IconImageSpec(), 16)},
        {"a core header", oneImage(with(spec(32, 64, 8), kHeaderSize, sizeof(BITMAPCOREHEADER)), 32, 8)},
        {"a V5 header", oneImage(with(IconImageSpec(), kHeaderSize, sizeof(BITMAPV5HEADER)))},
        {"a PNG image", iconFile({large})},
        {"three images, one of them PNG", iconFile({small, middle, large})},
        {"bytes to spare after the mask", iconFile({roomy})},
        {"the mask outside the image's bytes", iconFile({maskless, small})},
        {"a cursor file", iconFile({spare}, 2)},
        {"257 wide", oneImage(spec(257, 64, 32), 0)},
        {"300 tall", oneImage(spec(32, 600, 32))},
        {"194 x 313 at 4 bits", oneImage(spec(194, 626, 4), 0, 4)},
        {"257 x 257 at 8 bits", oneImage(spec(257, 514, 8), 0, 8)},
        // The system takes a 32-bit image's transparency from its alpha
        // when the file holds no mask.
        {"32 bits, the mask one byte short of the file", oneImage(with(IconImageSpec(), kMissingBytes, 1))},
        {"32 bits, no mask before the file ends", oneImage(with(IconImageSpec(), kMissingBytes, 4 * 32))},
        {"32 bits without a mask, the last of two", iconFile({small, bare})},
    };
    for (const FileCase& c : cases)
        EXPECT_TRUE(win32::isSoundIconDirectory(c.bytes.data(), c.bytes.size())) << c.name;
}

TEST(IconFileCheckTest, FilesWhoseHeadersOrDirectoriesLieFail) {
    const uint32_t maskBytes = 4 * 32;
    IconEntry sound;
    sound.image = iconImage(IconImageSpec());
    IconEntry broken;
    broken.image = sound.image;
    broken.image[11] = 0x10;
    const FileCase cases[] = {
        {"the 190-byte file", hugeHeightIconFile()},
        {"height 0x10000040 in a sound file", withHeaderHeight(0x10000040)},
        {"height 0x80000040", withHeaderHeight(0x80000040)},
        {"height 0", withHeaderHeight(0)},
        {"height 63, not twice a height", withHeaderHeight(63)},
        {"height 514: 257 rows the image lacks", withHeaderHeight(514)},
        {"height -64, top-down", withHeaderHeight(static_cast<uint32_t>(-64))},
        {"width 0", oneImage(spec(0, 64, 32))},
        {"width 257 in a file of width 32", withHeaderField(4, 257)},
        {"width 0x10000020", withHeaderField(4, 0x10000020)},
        {"7 bits", oneImage(spec(32, 64, 7))},
        {"0 bits", oneImage(spec(32, 64, 0))},
        {"64 bits", oneImage(spec(32, 64, 64))},
        {"RLE compression", oneImage(with(spec(32, 64, 8), kCompression, BI_RLE8), 32, 8)},
        {"colour masks at 8 bits", oneImage(with(spec(32, 64, 8), kCompression, BI_BITFIELDS), 32, 8)},
        {"PNG compression in the header", oneImage(with(IconImageSpec(), kCompression, BI_PNG))},
        {"257 colours", oneImage(with(spec(32, 64, 8), kColoursUsed, 257), 32, 8)},
        {"an unknown header size", oneImage(with(IconImageSpec(), kHeaderSize, 44))},
        {"the mask one byte short of the file", oneImage(with(spec(32, 64, 8), kMissingBytes, 1), 32, 8)},
        {"no mask before the file ends", oneImage(with(spec(32, 64, 8), kMissingBytes, maskBytes), 32, 8)},
        {"pixels one byte short of the image's bytes", withEntry(-static_cast<int64_t>(maskBytes) - 1, 0)},
        {"a table too short for its colours", oneImage(with(spec(32, 64, 8), kMissingBytes, 32 * 32 + maskBytes + 1), 32, 8)},
        {"an entry running past the file", withEntry(1, 0)},
        {"an entry starting past the file", withEntry(0, 100000)},
        {"an entry whose end wraps", withEntry(0, 0xFFFFFFF0)},
        {"an entry too short for a header", withEntry(-static_cast<int64_t>(sound.image.size()) + 20, 0)},
        {"more entries than the directory holds", withField16(4, 3)},
        {"no entries", withField16(4, 0)},
        {"reserved field not 0", withField16(0, 1)},
        {"type 3", withField16(2, 3)},
        {"a sound image and a broken one", iconFile({sound, broken})},
        {"the directory cut short", cut(oneImage(IconImageSpec()), 20)},
        {"only a header", cut(oneImage(IconImageSpec()), 4)},
        {"nothing", {}},
    };
    for (const FileCase& c : cases)
        EXPECT_FALSE(win32::isSoundIconDirectory(c.bytes.data(), c.bytes.size())) << c.name;
}

TEST(IconFileCheckTest, FilesAreReadFromDiskAndOtherKindsFail) {
    ScratchFolder folder;
    const std::wstring sound = folder.write(L"sound.ico", oneImage(IconImageSpec()));
    const std::wstring huge = folder.write(L"huge.ico", hugeHeightIconFile());
    std::vector<uint8_t> bitmap = {'B', 'M'};
    bitmap.resize(200, 0);
    const std::wstring other = folder.write(L"picture.ico", bitmap);
    const std::wstring empty = folder.write(L"empty.ico", {});
    EXPECT_TRUE(win32::isSoundIconFile(sound.c_str()));
    for (const std::wstring& path : {huge, other, empty, folder.file(L"absent.ico")})
        EXPECT_FALSE(win32::isSoundIconFile(path.c_str())) << std::string(path.begin(), path.end());
    EXPECT_TRUE(win32::isSoundIconSource(sound.c_str(), 0));
    for (const std::wstring& path : {huge, other, empty, folder.file(L"absent.ico")})
        EXPECT_FALSE(win32::isSoundIconSource(path.c_str(), 0)) << std::string(path.begin(), path.end());
}

struct GroupWalk {
    int groups = 0;
    std::vector<std::string> failed;
};

BOOL CALLBACK checkEachGroup(HMODULE module, LPCWSTR, LPWSTR group, LONG_PTR parameter) {
    GroupWalk& walk = *reinterpret_cast<GroupWalk*>(parameter);
    ++walk.groups;
    if (!win32::isSoundIconGroup(module, group)) {
        std::wstring name = IS_INTRESOURCE(group) ? std::to_wstring(reinterpret_cast<uintptr_t>(group)) : group;
        walk.failed.push_back(std::string(name.begin(), name.end()));
    }
    return TRUE;
}

// Every icon group of the system's own modules passes, and so does each
// found by position through the search path, as ExtractIconExW finds it.
TEST(IconFileCheckTest, EveryIconOfTheSystemsModulesPasses) {
    int groups = 0;
    for (const wchar_t* name : {L"shell32.dll", L"user32.dll", L"comctl32.dll", L"explorer.exe"}) {
        const std::string shown(name, name + wcslen(name));
        crashhandler::CScopedLibrary module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!module.get())
            continue;
        GroupWalk walk;
        EnumResourceNamesW(module.get(), RT_GROUP_ICON, &checkEachGroup, reinterpret_cast<LONG_PTR>(&walk));
        groups += walk.groups;
        EXPECT_TRUE(walk.failed.empty()) << shown << ": " << walk.failed.size() << " of " << walk.groups
                                         << " groups fail, the first " << (walk.failed.empty() ? "" : walk.failed[0]);
        for (int position = 0; position < walk.groups; ++position)
            EXPECT_TRUE(win32::isSoundIconSource(name, position)) << shown << " " << position;
    }
    EXPECT_GT(groups, 0);
}

TEST(IconFileCheckTest, ModuleIconGroupsAreCheckedImageByImage) {
    ScratchFolder folder;
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring source(own);
    source = source.substr(0, source.find_last_of(L'\\') + 1) + L"kivo_versioned.dll";
    const std::vector<uint8_t> sound = iconImage(IconImageSpec());
    const std::vector<uint8_t> file = hugeHeightIconFile();
    const std::vector<uint8_t> huge(file.begin() + 22, file.end());
    const std::wstring path = folder.file(L"icons.dll");
    ASSERT_TRUE(writeModuleWithResources(
        source, path,
        {
            {RT_ICON, 100, sound},
            {RT_ICON, 101, huge},
            {RT_GROUP_ICON, 1, iconGroup({{100, uint32_t(sound.size())}})},
            {RT_GROUP_ICON, 2, iconGroup({{100, uint32_t(sound.size())}, {101, uint32_t(huge.size())}})},
            // The image that is not there is not loaded.
            {RT_GROUP_ICON, 3, iconGroup({{100, uint32_t(sound.size())}, {555, 40}})},
            {RT_GROUP_ICON, 4, iconGroup({{100, uint32_t(sound.size())}}, 3)},
        }));
    crashhandler::CScopedLibrary module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_NE(module.get(), nullptr);
    EXPECT_TRUE(win32::isSoundIconGroup(module.get(), MAKEINTRESOURCEW(1)));
    EXPECT_FALSE(win32::isSoundIconGroup(module.get(), MAKEINTRESOURCEW(2)));
    EXPECT_TRUE(win32::isSoundIconGroup(module.get(), MAKEINTRESOURCEW(3)));
    EXPECT_FALSE(win32::isSoundIconGroup(module.get(), MAKEINTRESOURCEW(4)));
    // No such group: nothing reaches the loader.
    EXPECT_TRUE(win32::isSoundIconGroup(module.get(), MAKEINTRESOURCEW(9)));
    // By position, in the order of the ids.
    const bool expected[] = {true, false, true, false, true};
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ(win32::isSoundIconSource(path.c_str(), position), expected[position]) << position;
}
