#include "kivo/win32/IconFileCheck.h"

#include "crashhandler/CScopedLibrary.h"
#include "kivo/win32/IconFileBuilder.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <cwchar>
#include <string>
#include <utility>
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
    const wchar_t* module;
    int groups = 0;
    std::vector<std::string> failed;
};

// A group with an id is read by that id too.
BOOL CALLBACK checkEachGroup(HMODULE, LPCWSTR, LPWSTR group, LONG_PTR parameter) {
    GroupWalk& walk = *reinterpret_cast<GroupWalk*>(parameter);
    ++walk.groups;
    if (!IS_INTRESOURCE(group))
        return TRUE;
    const int32_t id = static_cast<int32_t>(reinterpret_cast<uintptr_t>(group));
    if (!win32::isSoundIconSource(walk.module, -id))
        walk.failed.push_back(std::to_string(id));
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
        walk.module = name;
        EnumResourceNamesW(module.get(), RT_GROUP_ICON, &checkEachGroup, reinterpret_cast<LONG_PTR>(&walk));
        groups += walk.groups;
        EXPECT_TRUE(walk.failed.empty()) << shown << ": " << walk.failed.size() << " of " << walk.groups
                                         << " groups fail, the first " << (walk.failed.empty() ? "" : walk.failed[0]);
        for (int position = 0; position < walk.groups; ++position)
            EXPECT_TRUE(win32::isSoundIconSource(name, position)) << shown << " " << position;
    }
    EXPECT_GT(groups, 0);
}

// A module of the tests' own beside this program, to which resources are added.
std::wstring versionedModule() {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring source(own);
    return source.substr(0, source.find_last_of(L'\\') + 1) + L"kivo_versioned.dll";
}

TEST(IconFileCheckTest, ModuleIconGroupsAreCheckedImageByImage) {
    ScratchFolder folder;
    const std::wstring source = versionedModule();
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
    // By resource id.
    const bool byId[] = {true, false, true, false};
    for (int32_t id = 1; id <= 4; ++id)
        EXPECT_EQ(win32::isSoundIconSource(path.c_str(), -id), byId[id - 1]) << id;
    // No such group: nothing of the module reaches the system's readers.
    EXPECT_FALSE(win32::isSoundIconSource(path.c_str(), -9));
    // By position, in the order of the ids; past the last group nothing.
    const bool expected[] = {true, false, true, false, false};
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ(win32::isSoundIconSource(path.c_str(), position), expected[position]) << position;
}

namespace {

uint32_t get16(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

void set16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void set32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    set16(bytes, at, value & 0xFFFF);
    set16(bytes, at + 2, value >> 16);
}

// The bytes with the 16- or 32-bit field at an offset set to a value.
std::vector<uint8_t> with16(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    set16(bytes, at, value);
    return bytes;
}

std::vector<uint8_t> with32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    set32(bytes, at, value);
    return bytes;
}

// Where the parts of a 32-bit module lie that lead to its first icon group
// and first icon, found as the loader finds them.
struct ModulePlaces {
    size_t header = 0; // "PE\0\0"
    size_t optional = 0;
    size_t resourceSection = 0; // its header in the section table
    size_t root = 0;
    size_t groupType = 0;      // the root's entry of the icon groups
    size_t groupLanguages = 0; // the first group's language directory
    size_t groupData = 0;      // the data entry of its first language
    size_t imageData = 0;      // the data entry of the first icon's first language
};

ModulePlaces placesOf(const std::vector<uint8_t>& bytes) {
    ModulePlaces at;
    at.header = get32(bytes, 0x3C);
    at.optional = at.header + 24;
    const size_t sections = at.optional + get16(bytes, at.header + 20);
    const uint32_t address = get32(bytes, at.optional + 96 + 2 * 8);
    for (size_t i = 0; i < get16(bytes, at.header + 6); ++i) {
        const size_t section = sections + 40 * i;
        const uint32_t start = get32(bytes, section + 12);
        if (start <= address && address - start < get32(bytes, section + 16)) {
            at.resourceSection = section;
            at.root = get32(bytes, section + 20) + address - start;
        }
    }
    auto target = [&](size_t entry) { return at.root + (get32(bytes, entry + 4) & 0x7FFFFFFF); };
    auto typeEntry = [&](uint32_t type) {
        const size_t count = get16(bytes, at.root + 12) + get16(bytes, at.root + 14);
        for (size_t i = 0; i < count; ++i) {
            if (get32(bytes, at.root + 16 + 8 * i) == type)
                return at.root + 16 + 8 * i;
        }
        return size_t(0);
    };
    // The first entry of a directory is the one after its header.
    at.groupType = typeEntry(14);
    at.groupLanguages = target(target(at.groupType) + 16);
    at.groupData = target(at.groupLanguages + 16);
    at.imageData = target(target(target(typeEntry(3)) + 16) + 16);
    return at;
}

// The module with a 64-bit optional header in place of its 32-bit one: the
// same fields, the image base and the stack and heap sizes widened, no base
// of data, and the section table after it.
std::vector<uint8_t> asSixtyFourBit(std::vector<uint8_t> bytes) {
    const size_t header = get32(bytes, 0x3C);
    const size_t optional = header + 24;
    const size_t size32 = get16(bytes, header + 20);
    const std::vector<uint8_t> old(bytes.begin() + optional, bytes.begin() + optional + size32);
    const std::vector<uint8_t> table(bytes.begin() + optional + size32,
                                     bytes.begin() + optional + size32 + 40 * get16(bytes, header + 6));
    std::vector<uint8_t> wide(old.begin(), old.begin() + 24);
    auto widen = [&](size_t at) {
        put32(wide, get32(old, at));
        put32(wide, 0);
    };
    widen(28); // the image base
    wide.insert(wide.end(), old.begin() + 32, old.begin() + 72);
    for (size_t at = 72; at < 88; at += 4) // the stack and heap sizes
        widen(at);
    wide.insert(wide.end(), old.begin() + 88, old.end());
    set16(wide, 0, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    wide.insert(wide.end(), table.begin(), table.end());
    std::copy(wide.begin(), wide.end(), bytes.begin() + optional);
    set16(bytes, header + 4, IMAGE_FILE_MACHINE_AMD64);
    set16(bytes, header + 20, static_cast<uint32_t>(wide.size() - table.size()));
    return bytes;
}

std::vector<uint8_t> soundIconModule(const ScratchFolder& folder) {
    const std::vector<uint8_t> sound = iconImage(IconImageSpec());
    const std::wstring path = folder.file(L"sound.dll");
    EXPECT_TRUE(writeModuleWithResources(versionedModule(), path,
                                         {
                                             {RT_ICON, 100, sound},
                                             {RT_GROUP_ICON, 1, iconGroup({{100, uint32_t(sound.size())}})},
                                         }));
    return ScratchFolder::read(path);
}

} // namespace

// Modules whose headers or resource directories send a reader outside the
// file, or where no group is, fail by position and by resource id.
TEST(IconFileCheckTest, ModulesWhoseHeadersOrResourceDirectoriesLieFail) {
    ScratchFolder folder;
    const std::vector<uint8_t> module = soundIconModule(folder);
    ASSERT_FALSE(module.empty());
    const ModulePlaces at = placesOf(module);
    ASSERT_NE(at.groupType, 0u);
    const uint32_t size = static_cast<uint32_t>(module.size());
    const uint32_t distant = 0x7FFFFFF0;
    const FileCase cases[] = {
        {"the resource section's file offset at the file's start", with32(module, at.resourceSection + 20, 0)},
        {"the resource section's file offset past the file", with32(module, at.resourceSection + 20, size)},
        {"the resource directory's address among the headers", with32(module, at.optional + 96 + 16, 0x40)},
        {"no resource directory", with32(module, at.optional + 96 + 16, 0)},
        {"no resource entry among the data directories", with32(module, at.optional + 92, 2)},
        {"an optional header of no known kind", with16(module, at.optional, 0x107)},
        {"the NT headers past the file", with32(module, 0x3C, size - 8)},
        {"no NT signature", with32(module, at.header, 0x4551)},
        {"more sections than the file holds", with16(module, at.header + 6, 0xFFFF)},
        {"more root entries than the file holds", with16(module, at.root + 14, 0xFFFF)},
        {"the icon groups' type leading to data",
         with32(module, at.groupType + 4, get32(module, at.groupType + 4) & 0x7FFFFFFF)},
        {"a group without languages", with32(module, at.groupLanguages + 12, 0)},
        {"a group's language leading to a directory",
         with32(module, at.groupLanguages + 16 + 4, get32(module, at.groupLanguages + 16 + 4) | 0x80000000)},
        {"a group's data entry past the file", with32(module, at.groupLanguages + 16 + 4, distant)},
        {"a group's bytes outside every section", with32(module, at.groupData, distant)},
        {"a group's bytes running past the file", with32(module, at.groupData + 4, distant)},
        {"a group's bytes too few for a directory", with32(module, at.groupData + 4, 4)},
        {"an image's bytes outside every section", with32(module, at.imageData, distant)},
        {"an image's bytes running past the file", with32(module, at.imageData + 4, distant)},
        {"an image's bytes too few for its pixels", with32(module, at.imageData + 4, 100)},
        {"no icon group", with32(module, at.groupType, 15)},
    };
    for (int32_t index : {0, -1}) {
        EXPECT_TRUE(win32::isSoundIconModule(module.data(), module.size(), index)) << index;
        for (const FileCase& c : cases)
            EXPECT_FALSE(win32::isSoundIconModule(c.bytes.data(), c.bytes.size(), index)) << c.name << ", " << index;
    }
    // A module whose resource section starts before its directories, as
    // the loader reads it: sound.
    std::vector<uint8_t> earlier = module;
    for (size_t field : {8, 12, 16, 20}) {
        const bool start = field == 12 || field == 20;
        const uint32_t value = get32(module, at.resourceSection + field);
        set32(earlier, at.resourceSection + field, start ? value - 0x200 : value + 0x200);
    }
    EXPECT_TRUE(win32::isSoundIconModule(earlier.data(), earlier.size(), 0));
}

// Every language of an icon group, and of each image it names, may be the
// one a reader takes: a broken one fails the group.
TEST(IconFileCheckTest, EveryLanguageOfAGroupAndOfItsImagesIsChecked) {
    ScratchFolder folder;
    const std::vector<uint8_t> sound = iconImage(IconImageSpec());
    const std::vector<uint8_t> file = hugeHeightIconFile();
    const std::vector<uint8_t> huge(file.begin() + 22, file.end());
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    const std::vector<uint8_t> soundGroup = iconGroup({{100, uint32_t(sound.size())}});
    const struct {
        const wchar_t* name;
        std::vector<ModuleResource> resources;
        bool sound;
    } modules[] = {
        {L"two sound languages",
         {{RT_ICON, 100, sound}, {RT_ICON, 100, sound, english}, {RT_GROUP_ICON, 1, soundGroup},
          {RT_GROUP_ICON, 1, soundGroup, german}},
         true},
        {L"a group whose second language names a broken image",
         {{RT_ICON, 100, sound}, {RT_ICON, 101, huge}, {RT_GROUP_ICON, 1, soundGroup},
          {RT_GROUP_ICON, 1, iconGroup({{101, uint32_t(huge.size())}}), german}},
         false},
        {L"an image broken in its second language",
         {{RT_ICON, 100, sound}, {RT_ICON, 100, huge, english}, {RT_GROUP_ICON, 1, soundGroup}},
         false},
    };
    for (const auto& m : modules) {
        const std::wstring path = folder.file(std::wstring(m.name) + L".dll");
        ASSERT_TRUE(writeModuleWithResources(versionedModule(), path, m.resources));
        for (int32_t index : {0, -1})
            EXPECT_EQ(win32::isSoundIconSource(path.c_str(), index), m.sound)
                << std::string(m.name, m.name + wcslen(m.name)) << ", " << index;
    }
}

// A 64-bit module is read by its own layout, as the system reads it.
TEST(IconFileCheckTest, SixtyFourBitModulesAreReadByTheirOwnLayout) {
    ScratchFolder folder;
    const std::vector<uint8_t> wide = asSixtyFourBit(soundIconModule(folder));
    const std::wstring path = folder.write(L"wide.dll", wide);
    HICON icon = nullptr;
    EXPECT_EQ(ExtractIconExW(path.c_str(), 0, &icon, nullptr, 1), 1u);
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);
    for (int32_t index : {0, -1})
        EXPECT_TRUE(win32::isSoundIconModule(wide.data(), wide.size(), index)) << index;
    // The resource directory's address where a 64-bit header holds it.
    const size_t resources = get32(wide, 0x3C) + 24 + 112 + 2 * 8;
    const std::vector<uint8_t> broken = with32(wide, resources, 0x7FFFFFF0);
    EXPECT_FALSE(win32::isSoundIconModule(broken.data(), broken.size(), 0));
}

// A 16-bit module, the system's own display driver, is read by position as
// the system's extraction reads it; never by resource id, which the
// loader's resource functions do not read in such a module.
TEST(IconFileCheckTest, SixteenBitModulesAreReadByPosition) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::vector<uint8_t> module = ScratchFolder::read(std::wstring(system) + L"\\display.drv");
    ASSERT_GT(module.size(), 0x40u);
    const size_t header = get32(module, 0x3C);
    ASSERT_EQ(get16(module, header), uint32_t(IMAGE_OS2_SIGNATURE));
    const size_t table = header + get16(module, header + 0x24);
    size_t groups = 0;
    size_t icons = 0;
    for (size_t type = table + 2; get16(module, type) != 0; type += 8 + 12 * get16(module, type + 2)) {
        if (get16(module, type) == 0x800E)
            groups = type;
        if (get16(module, type) == 0x8003)
            icons = type;
    }
    ASSERT_NE(groups, 0u);
    ASSERT_NE(icons, 0u);
    EXPECT_TRUE(win32::isSoundIconModule(module.data(), module.size(), 0));
    EXPECT_FALSE(win32::isSoundIconModule(module.data(), module.size(), 1));
    EXPECT_FALSE(win32::isSoundIconModule(module.data(), module.size(), -1));
    const FileCase cases[] = {
        {"units of 2 to the 32nd power", with16(module, table, 32)},
        {"a group past the file", with16(module, groups + 8, 0xFFFF)},
        {"a group too small for its entries", with16(module, groups + 8 + 2, 8)},
        {"an image running past the file", with16(module, icons + 8 + 2, 0xFFFF)},
        {"more icons than the table holds", with16(module, icons + 2, 0xFFFF)},
        {"a resource table too small for a type", with16(module, header + 0x26, get16(module, header + 0x24) + 8)},
    };
    for (const FileCase& c : cases)
        EXPECT_FALSE(win32::isSoundIconModule(c.bytes.data(), c.bytes.size(), 0)) << c.name;
}

namespace {

// A 32-bit module written byte by byte: headers, then one section holding
// the resource directories of one icon (id 1) and one icon group (id 1)
// that names it entries times, the group in languages languages that all
// lead to the same bytes.
std::vector<uint8_t> moduleOfOneGroup(uint32_t languages, uint32_t entries) {
    const uint32_t headersSize = 0x200;
    const uint32_t sectionStart = 0x1000;
    std::vector<uint8_t> tree;
    auto directory = [&tree](uint32_t ids) {
        for (int i = 0; i < 3; ++i)
            put32(tree, 0);
        put16(tree, 0);
        put16(tree, ids);
    };
    auto entry = [&tree](uint32_t id, uint32_t target) {
        put32(tree, id);
        put32(tree, target);
    };
    // The root, the icons' and the groups' directories of names, the icon's
    // directory of languages, at known offsets from the root; then the data
    // entries and the group's directory of languages.
    const uint32_t icons = 32, groups = 56, iconLanguages = 80, iconData = 104, groupData = 120;
    const uint32_t groupLanguages = 136;
    directory(2);
    entry(3, 0x80000000 | icons);
    entry(14, 0x80000000 | groups);
    directory(1);
    entry(1, 0x80000000 | iconLanguages);
    directory(1);
    entry(1, 0x80000000 | groupLanguages);
    directory(1);
    entry(0, iconData);
    const std::vector<uint8_t> image = iconImage(IconImageSpec());
    const uint32_t imageAt = groupLanguages + 16 + 8 * languages;
    const uint32_t groupAt = imageAt + static_cast<uint32_t>(image.size());
    const uint32_t groupSize = 6 + 14 * entries;
    put32(tree, sectionStart + imageAt); // the icon's data entry
    put32(tree, static_cast<uint32_t>(image.size()));
    put32(tree, 0);
    put32(tree, 0);
    put32(tree, sectionStart + groupAt); // the group's
    put32(tree, groupSize);
    put32(tree, 0);
    put32(tree, 0);
    directory(languages);
    for (uint32_t i = 0; i < languages; ++i)
        entry(i, groupData);
    tree.insert(tree.end(), image.begin(), image.end());
    put16(tree, 0);
    put16(tree, 1);
    put16(tree, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        tree.insert(tree.end(), {32, 32, 0, 0});
        put16(tree, 1);
        put16(tree, 32);
        put32(tree, static_cast<uint32_t>(image.size()));
        put16(tree, 1);
    }

    std::vector<uint8_t> bytes(headersSize, 0);
    set16(bytes, 0, IMAGE_DOS_SIGNATURE);
    set32(bytes, 0x3C, 0x40);
    set32(bytes, 0x40, IMAGE_NT_SIGNATURE);
    set16(bytes, 0x44, IMAGE_FILE_MACHINE_I386);
    set16(bytes, 0x46, 1);
    set16(bytes, 0x54, sizeof(IMAGE_OPTIONAL_HEADER32));
    const size_t optional = 0x58;
    set16(bytes, optional, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    set32(bytes, optional + 60, headersSize);
    set32(bytes, optional + 92, IMAGE_NUMBEROF_DIRECTORY_ENTRIES);
    set32(bytes, optional + 96 + 16, sectionStart);
    set32(bytes, optional + 96 + 20, static_cast<uint32_t>(tree.size()));
    const size_t section = optional + sizeof(IMAGE_OPTIONAL_HEADER32);
    set32(bytes, section + 8, static_cast<uint32_t>(tree.size()));
    set32(bytes, section + 12, sectionStart);
    set32(bytes, section + 16, static_cast<uint32_t>(tree.size()));
    set32(bytes, section + 20, headersSize);
    bytes.insert(bytes.end(), tree.begin(), tree.end());
    return bytes;
}

} // namespace

// A module whose directories would have the check walk its bytes far more
// often than a module of real writers, here a group of 60,000 images in
// 60,000 languages that share its bytes, is refused; in one language, or
// in a few, it is sound.
TEST(IconFileCheckTest, ModulesThatAskForFarMoreWorkThanTheyHaveBytesFail) {
    const struct {
        uint32_t languages;
        uint32_t entries;
        bool sound;
    } cases[] = {{1, 1, true}, {1, 60000, true}, {8, 60000, true}, {60000, 60000, false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> module = moduleOfOneGroup(c.languages, c.entries);
        for (int32_t index : {0, -1})
            EXPECT_EQ(win32::isSoundIconModule(module.data(), module.size(), index), c.sound)
                << c.languages << " languages of " << c.entries << " entries, " << index;
    }
}
