#include "capi/HostTestSupport.h"
#include "kivo/win32/IconFileBuilder.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kivo::test;

namespace {

// Base64 without padding, as the embedded icon URIs carry it.
std::wstring base64Of(const std::vector<uint8_t>& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        const size_t digits = bytes.size() - i >= 3 ? 4 : bytes.size() - i + 1;
        for (size_t d = 0; d < digits; ++d)
            text += wchar_t(alphabet[(group >> (18 - 6 * d)) & 0x3F]);
    }
    return text;
}

std::wstring embeddedURI(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> payload(8);
    std::memcpy(payload.data(), &width, 4);
    std::memcpy(payload.data() + 4, &height, 4);
    payload.insert(payload.end(), pixels.begin(), pixels.end());
    return L"embeddedresourceicon:" + base64Of(payload);
}

// An .ico file holding one 32-bit image of size x size pixels of one colour.
std::vector<uint8_t> icoFile(int size, uint32_t bgra) {
    std::vector<uint8_t> bytes;
    auto put16 = [&](uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    const uint32_t maskRow = (size + 31) / 32 * 4;
    put16(0); put16(1); put16(1);
    bytes.insert(bytes.end(), {uint8_t(size), uint8_t(size), 0, 0});
    put16(1); put16(32); put32(40 + size * size * 4 + maskRow * size); put32(22);
    put32(40); put32(size); put32(size * 2); put16(1); put16(32); put32(0); put32(size * size * 4 + maskRow * size);
    put32(0); put32(0); put32(0); put32(0);
    for (int i = 0; i < size * size; ++i)
        put32(bgra);
    bytes.insert(bytes.end(), maskRow * size, 0);
    return bytes;
}

// The process's GDI objects: GetGuiResources where it answers. Wine answers
// 0 there, but its handle table takes a handle's index alone, so there the
// live objects are counted index by index. -1 when neither way counts.
int gdiObjectCount() {
    if (DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))
        return static_cast<int>(counted);
    auto byIndex = [] {
        int count = 0;
        for (uintptr_t index = 1; index < 0x10000; ++index)
            count += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
        return count;
    };
    // Only a count that sees a bitmap come and go is one.
    const int before = byIndex();
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    const int with = byIndex();
    DeleteObject(bitmap);
    const int after = byIndex();
    return with == before + 1 && after == before ? after : -1;
}

// The "file" URI of a native path.
std::wstring fileURIOf(const std::wstring& path) {
    return Text(KIVO_NativePathToUri(path.c_str())).str();
}

struct Image {
    int width, height, stride;
    std::vector<uint8_t> bytes;
};

Image imageOf(KIVO_HANDLE image) {
    Image result{KIVO_ImageObject_GetWidth(image), KIVO_ImageObject_GetHeight(image),
                 KIVO_ImageObject_GetStride(image), {}};
    const uint8_t* buffer = static_cast<const uint8_t*>(KIVO_ImageObject_GetBuffer(image));
    if (buffer)
        result.bytes.assign(buffer, buffer + result.height * result.stride);
    return result;
}

// Leaves a last error behind, so that a later export is seen to clear it.
void leaveALastError() {
    Handle bad(KIVO_ImageObject_LoadIcon(L"winHandle:/12345", 16, 16));
    ASSERT_FALSE(hasNoLastError());
}

TEST(ImageObjectExports, EmbeddedIconIsPaintedAtItsOwnSize) {
    Handle image(KIVO_ImageObject_LoadIcon(L"embeddedresourceicon:AgAAAAIAAAAQIDD/QFBg/wAAAACqu8z/", 48, 48));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(KIVO_ImageObject_IsValid(image.get()), 1);
    Image read = imageOf(image.get());
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.stride, 8);
    EXPECT_EQ(read.bytes, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                                0xAA, 0xBB, 0xCC, 0xFF}));
    EXPECT_TRUE(hasNoLastError());
}

TEST(ImageObjectExports, IconsThatCannotBeLoadedGiveNullAndNoLastError) {
    const std::wstring uris[] = {
        embeddedURI(2, -2, std::vector<uint8_t>(16, 0xFF)),
        embeddedURI(2, 2, std::vector<uint8_t>(12, 0xFF)),
        L"winsysicon:abc",
        L"winresicon:shell32.dll,2,3",
        L"iconfile:C:/no/such/folder/none.ico",
        L"::not a uri",
    };
    for (const std::wstring& uri : uris) {
        leaveALastError();
        EXPECT_EQ(KIVO_ImageObject_LoadIcon(uri.c_str(), 32, 32), nullptr);
        EXPECT_TRUE(hasNoLastError()) << uri;
    }
    leaveALastError();
    EXPECT_EQ(KIVO_ImageObject_LoadIcon(nullptr, 16, 16), nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST(ImageObjectExports, FailedPaintingSetsTheLastError) {
    // The URI names a handle that is no icon: it loads, but has no size to paint.
    EXPECT_EQ(KIVO_ImageObject_LoadIcon(L"winHandle:/12345", 16, 16), nullptr);
    LastError error;
    EXPECT_EQ(error.message.str(), L"Error creating a GDI object of type 'DIBSection'.");
    EXPECT_EQ(error.type.str(), L"Error");
}

TEST(ImageObjectExports, IconFileIsLoadedAtTheSmallIconSize) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"kivo-image-object-" + std::to_wstring(GetCurrentProcessId()) +
                              L".ico";
    const std::vector<uint8_t> bytes = icoFile(32, 0xFF112233);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);

    Text uri(KIVO_NativePathToUri(path.c_str()));
    ASSERT_FALSE(uri.isNull());
    Handle image(KIVO_ImageObject_LoadIcon(uri.str().c_str(), 48, 48));
    DeleteFileW(path.c_str());
    ASSERT_NE(image.get(), nullptr);
    Image read = imageOf(image.get());
    EXPECT_EQ(read.width, 16);
    EXPECT_EQ(read.height, 16);
    EXPECT_EQ(read.stride, 64);
    EXPECT_EQ(std::vector<uint8_t>(read.bytes.begin(), read.bytes.begin() + 4),
              (std::vector<uint8_t>{0x33, 0x22, 0x11, 0xFF}));
}

TEST(ImageObjectExports, ResourceIconSizeFollowsTheRequest) {
    struct Case {
        int width, height, expected;
    } cases[] = {{32, 32, 32}, {16, 32, 16}, {32, 16, 16}, {16, 16, 16}};
    for (const Case& c : cases) {
        Handle image(KIVO_ImageObject_LoadIcon(L"winresicon:shell32.dll,-4", c.width, c.height));
        ASSERT_NE(image.get(), nullptr) << c.width << "x" << c.height;
        Image read = imageOf(image.get());
        EXPECT_EQ(read.width, c.expected);
        EXPECT_EQ(read.height, c.expected);
        EXPECT_EQ(read.stride, c.expected * 4);
        // A system icon leaves pixels of its own: not all of them stay transparent black.
        EXPECT_NE(read.bytes, std::vector<uint8_t>(read.bytes.size(), 0));
    }
}

TEST(ImageObjectExports, ReadersGiveZeroForNullAndForeignHandles) {
    Handle block(KIVO_MemoryBlock_create());
    ASSERT_NE(block.get(), nullptr);
    const KIVO_HANDLE handles[] = {nullptr, block.get()};
    for (KIVO_HANDLE handle : handles) {
        leaveALastError();
        EXPECT_EQ(KIVO_ImageObject_GetWidth(handle), 0);
        EXPECT_EQ(KIVO_ImageObject_GetHeight(handle), 0);
        EXPECT_EQ(KIVO_ImageObject_GetStride(handle), 0);
        EXPECT_EQ(KIVO_ImageObject_GetBuffer(handle), nullptr);
        EXPECT_TRUE(hasNoLastError());
    }
}

TEST(ImageObjectExports, ThePixelsLiveAsLongAsTheHandle) {
    KIVO_HANDLE image = KIVO_ImageObject_LoadIcon(L"embeddedresourceicon:AgAAAAIAAAAQIDD/QFBg/wAAAACqu8z/", 16, 16);
    ASSERT_NE(image, nullptr);
    KIVO_CleanupGlobalInstances();
    const uint8_t* buffer = static_cast<const uint8_t*>(KIVO_ImageObject_GetBuffer(image));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[12], 0xAA);
    KIVO_IBase_Release(image);
}

} // namespace

// Icons from files are the icon's own and go with it: the system keeps a
// shared icon from a file until the process ends, and runs out of handles.
TEST(ImageObjectExports, AnIconFileLoadedTwentyThousandTimesGivesBackItsGdiObjects) {
    ScratchFolder folder;
    const std::wstring uri = fileURIOf(folder.write(L"one.ico", icoFile(32, 0xFF445566)));
    // The first load makes what the factory and the drawing keep for good.
    Handle first(KIVO_ImageObject_LoadIcon(uri.c_str(), 16, 16));
    ASSERT_NE(first.get(), nullptr);
    const int before = gdiObjectCount();
    // Four threads of 5,000 loads each, as a host's threads might load them.
    std::atomic<int> failures{0};
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t) {
        loaders.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                KIVO_HANDLE image = KIVO_ImageObject_LoadIcon(uri.c_str(), 16, 16);
                failures += image == nullptr;
                KIVO_IBase_Release(image);
            }
        });
    }
    for (std::thread& loader : loaders)
        loader.join();
    EXPECT_EQ(failures, 0);
    if (before >= 0)
        EXPECT_EQ(gdiObjectCount(), before);
}

// Files whose directory or image header lies hold no icon that can be
// loaded: null without a last error, as for any icon that is not there,
// however the URI reaches the file.
TEST(ImageObjectExports, MalformedIconFilesGiveNullAndNoLastError) {
    ScratchFolder folder;
    std::vector<uint8_t> tall = icoFile(32, 0xFF112233);
    tall[22 + 11] = 0x10; // the header's height becomes 0x10000040
    std::vector<uint8_t> wide = icoFile(32, 0xFF112233);
    wide[22 + 7] = 0x10; // the header's width becomes 0x10000020
    std::vector<uint8_t> outside = icoFile(32, 0xFF112233);
    outside[14] = 0xFF; // the image's byte count runs past the file
    std::vector<uint8_t> short_ = icoFile(32, 0xFF112233);
    short_.resize(short_.size() - 1);
    const struct {
        const wchar_t* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {L"huge-height.ico", hugeHeightIconFile()},
        {L"tall.ico", tall},
        {L"wide.ico", wide},
        {L"outside.ico", outside},
        {L"short.ico", short_},
    };
    for (const auto& file : files) {
        const std::wstring uri = fileURIOf(folder.write(file.name, file.bytes));
        for (const std::wstring& form : {uri, L"icon" + uri + L"#-1", L"icon" + uri + L"#0"}) {
            leaveALastError();
            EXPECT_EQ(KIVO_ImageObject_LoadIcon(form.c_str(), 16, 16), nullptr) << form;
            EXPECT_TRUE(hasNoLastError()) << form;
        }
    }
}

// Icon files of the kinds writers make load through the check, at every size
// the system loads them.
TEST(ImageObjectExports, SoundIconFilesOfEveryKindLoad) {
    auto sized = [](int32_t width, int32_t height, uint16_t bitCount, uint8_t side, uint16_t directoryBits) {
        IconImageSpec spec;
        spec.width = width;
        spec.height = height * 2;
        spec.bitCount = bitCount;
        IconEntry entry;
        entry.image = iconImage(spec);
        entry.width = entry.height = side;
        entry.bitCount = directoryBits;
        return entry;
    };
    auto oneImage = [&](int32_t width, uint16_t bitCount, uint8_t side, uint16_t directoryBits) {
        return sized(width, width, bitCount, side, directoryBits);
    };
    IconEntry png;
    png.image = pngIconImage(256, 256, 0x336699FF);
    png.width = png.height = 0;
    // A 32-bit image whose mask its writer left out, the file's last: the
    // system takes its transparency from the alpha.
    IconEntry maskless = oneImage(32, 32, 32, 32);
    maskless.image.resize(maskless.image.size() - 4 * 32);
    const struct {
        const wchar_t* name;
        std::vector<IconEntry> entries;
    } files[] = {
        {L"32 bits", {oneImage(32, 32, 32, 32)}},
        {L"1 bit", {oneImage(32, 1, 32, 1)}},
        {L"4 bits", {oneImage(16, 4, 16, 4)}},
        {L"8 bits", {oneImage(48, 8, 48, 8)}},
        {L"24 bits, padded rows", {oneImage(15, 24, 15, 24)}},
        {L"256 x 256 written 0", {oneImage(256, 32, 0, 32)}},
        {L"bit count 0 in the directory", {oneImage(32, 32, 32, 0)}},
        {L"three sizes", {oneImage(16, 32, 16, 32), oneImage(32, 8, 32, 8), oneImage(48, 32, 48, 32)}},
        {L"257 wide", {sized(257, 32, 32, 0, 32)}},
        {L"300 tall", {sized(32, 300, 32, 32, 32)}},
        {L"257 x 257 at 8 bits", {sized(257, 257, 8, 0, 8)}},
        {L"a PNG image", {png}},
        {L"two 194 x 313 and a PNG", {sized(194, 313, 4, 0, 4), sized(194, 313, 8, 0, 8), png}},
        {L"32 bits without a mask, last", {oneImage(16, 32, 16, 32), maskless}},
        {L"32 bits without a mask, alone", {maskless}},
    };
    ScratchFolder folder;
    int n = 0;
    for (const auto& file : files) {
        const std::wstring path = folder.write(std::to_wstring(n++) + L".ico", iconFile(file.entries));
        // The system's own loader reads the file.
        HICON system = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
        EXPECT_NE(system, nullptr) << file.name;
        DestroyIcon(system);
        const std::wstring uri = fileURIOf(path);
        for (const std::wstring& form : {uri, L"icon" + uri + L"#0", L"icon" + uri + L"#-1"}) {
            Handle image(KIVO_ImageObject_LoadIcon(form.c_str(), 16, 16));
            EXPECT_NE(image.get(), nullptr) << file.name << " " << form;
            EXPECT_EQ(KIVO_ImageObject_GetWidth(image.get()), GetSystemMetrics(SM_CXSMICON)) << file.name;
        }
    }
}

// A module's icon resources reach the system's loader as an icon file's
// images do, and are checked alike, by resource id and by position.
TEST(ImageObjectExports, ModuleIconsWithMalformedImagesGiveNull) {
    ScratchFolder folder;
    wchar_t library[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"kivo.dll"), library, MAX_PATH);
    const std::vector<uint8_t> sound = iconImage(IconImageSpec());
    const std::vector<uint8_t> file = hugeHeightIconFile();
    const std::vector<uint8_t> huge(file.begin() + 22, file.end());
    const std::wstring path = folder.file(L"icons.dll");
    ASSERT_TRUE(writeModuleWithResources(library, path,
                                         {
                                             {RT_ICON, 100, sound},
                                             {RT_ICON, 101, huge},
                                             {RT_GROUP_ICON, 1, iconGroup({{101, uint32_t(huge.size())}})},
                                             {RT_GROUP_ICON, 2, iconGroup({{100, uint32_t(sound.size())}})},
                                         }));
    // The path of "file:///C:/...".
    const std::wstring module = fileURIOf(path).substr(7);
    const struct {
        std::wstring uri;
        bool loads;
    } cases[] = {
        {L"winresicon:" + module + L",-1", false},
        {L"winresicon:" + module + L",-2", true},
        {L"winresicon:" + module + L",0", false},
        {L"winresicon:" + module + L",1", true},
        {L"icon" + fileURIOf(path) + L"#0", false},
        {L"icon" + fileURIOf(path) + L"#1", true},
    };
    for (const auto& c : cases) {
        leaveALastError();
        Handle image(KIVO_ImageObject_LoadIcon(c.uri.c_str(), 32, 32));
        EXPECT_EQ(image.get() != nullptr, c.loads) << c.uri;
        EXPECT_TRUE(hasNoLastError()) << c.uri;
    }
}

// Module icons of the sizes the system loads load by resource id and by
// position, as the system's own extraction loads them.
TEST(ImageObjectExports, ModuleIconsOfEverySizeTheSystemLoadsLoad) {
    auto image = [](int32_t width, int32_t height, uint16_t bitCount) {
        IconImageSpec spec;
        spec.width = width;
        spec.height = height * 2;
        spec.bitCount = bitCount;
        return iconImage(spec);
    };
    const std::vector<uint8_t> wide4 = image(194, 313, 4);
    const std::vector<uint8_t> wide8 = image(194, 313, 8);
    const std::vector<uint8_t> png = pngIconImage(256, 256, 0x336699FF);
    const std::vector<uint8_t> wide = image(257, 257, 32);
    const std::vector<uint8_t> tall = image(32, 300, 32);
    ScratchFolder folder;
    wchar_t library[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"kivo.dll"), library, MAX_PATH);
    const std::wstring path = folder.file(L"sizes.dll");
    ASSERT_TRUE(writeModuleWithResources(
        library, path,
        {
            {RT_ICON, 100, wide4},
            {RT_ICON, 101, wide8},
            {RT_ICON, 102, png},
            {RT_ICON, 103, wide},
            {RT_ICON, 104, tall},
            {RT_GROUP_ICON, 1,
             iconGroup({{100, uint32_t(wide4.size())}, {101, uint32_t(wide8.size())}, {102, uint32_t(png.size())}})},
            {RT_GROUP_ICON, 2, iconGroup({{103, uint32_t(wide.size())}})},
            {RT_GROUP_ICON, 3, iconGroup({{104, uint32_t(tall.size())}})},
        }));
    const std::wstring module = fileURIOf(path).substr(7);
    for (int position = 0; position < 3; ++position) {
        HICON system = nullptr;
        EXPECT_EQ(ExtractIconExW(path.c_str(), position, &system, nullptr, 1), 1u) << position;
        EXPECT_NE(system, nullptr) << position;
        DestroyIcon(system);
        const std::wstring uris[] = {
            L"winresicon:" + module + L"," + std::to_wstring(position),
            L"winresicon:" + module + L",-" + std::to_wstring(position + 1),
            L"icon" + fileURIOf(path) + L"#" + std::to_wstring(position),
        };
        for (const std::wstring& uri : uris) {
            for (int size : {16, 32}) {
                Handle loaded(KIVO_ImageObject_LoadIcon(uri.c_str(), size, size));
                EXPECT_NE(loaded.get(), nullptr) << uri << " at " << size;
            }
        }
    }
}

namespace {

bool loads(const std::wstring& uri, int size) {
    Handle icon(KIVO_ImageObject_LoadIcon(uri.c_str(), size, size));
    return icon.get() != nullptr;
}

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

std::wstring systemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// The "winresicon" URI of a module's icon by index, as ExtractIconExW reads it.
std::wstring resourceIconURI(const std::wstring& module, int index) {
    return L"winresicon:" + fileURIOf(module).substr(7) + L"," + std::to_wstring(index);
}

// A resource name as EnumResourceNamesW hands it out, kept past the call.
struct ResourceName {
    std::wstring text;
    WORD id;
    LPCWSTR get() const { return text.empty() ? MAKEINTRESOURCEW(id) : text.c_str(); }
};

BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR parameter) {
    std::vector<ResourceName>& names = *reinterpret_cast<std::vector<ResourceName>*>(parameter);
    if (IS_INTRESOURCE(name))
        names.push_back({std::wstring(), static_cast<WORD>(reinterpret_cast<uintptr_t>(name))});
    else
        names.push_back({name, 0});
    return TRUE;
}

// The icon groups of a module in the order of their positions; none when it
// cannot be loaded as data.
std::vector<ResourceName> iconGroupsOf(HMODULE module) {
    std::vector<ResourceName> names;
    if (module)
        EnumResourceNamesW(module, RT_GROUP_ICON, &collectName, reinterpret_cast<LONG_PTR>(&names));
    return names;
}

std::vector<uint8_t> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const uint8_t* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    return bytes ? std::vector<uint8_t>(bytes, bytes + SizeofResource(module, found)) : std::vector<uint8_t>();
}

// A module's icon group written out as an icon file: the group's entries with
// the images' offsets in the file, then the images. Empty when an image is
// missing.
std::vector<uint8_t> iconFileOfGroup(HMODULE module, LPCWSTR group) {
    const std::vector<uint8_t> directory = resourceBytes(module, group, RT_GROUP_ICON);
    if (directory.size() < 6)
        return {};
    const size_t count = directory[4] | directory[5] << 8;
    if (directory.size() < 6 + count * 14)
        return {};
    std::vector<std::vector<uint8_t>> images;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = directory.data() + 6 + i * 14;
        images.push_back(resourceBytes(module, MAKEINTRESOURCEW(entry[12] | entry[13] << 8), RT_ICON));
        if (images.back().empty())
            return {};
    }
    std::vector<uint8_t> file(directory.begin(), directory.begin() + 6);
    uint32_t offset = static_cast<uint32_t>(6 + count * 16);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = directory.data() + 6 + i * 14;
        file.insert(file.end(), entry, entry + 8);
        put32(file, static_cast<uint32_t>(images[i].size()));
        put32(file, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::vector<uint8_t>& image : images)
        file.insert(file.end(), image.begin(), image.end());
    return file;
}

} // namespace

// Every icon group of the system's own modules that the system's extraction
// loads also loads through the export: by position, by resource id, and
// written out as an icon file, as a "file" and an "iconfile" URI.
TEST(ImageObjectExports, EveryIconGroupOfTheSystemsModulesThatTheSystemLoadsLoads) {
    ScratchFolder folder;
    const std::wstring system = systemFolder();
    int groups = 0;
    int loadedBySystem = 0;
    std::vector<std::wstring> refused;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((system + L"\\*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::wstring path = system + L"\\" + entry.cFileName;
        const UINT count = ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0);
        if (count == 0 || count == UINT(-1))
            continue;
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        const std::vector<ResourceName> names = iconGroupsOf(module);
        for (UINT position = 0; position < count; ++position) {
            ++groups;
            HICON icon = nullptr;
            if (ExtractIconExW(path.c_str(), position, &icon, nullptr, 1) == 0 || !icon)
                continue;
            DestroyIcon(icon);
            ++loadedBySystem;
            std::vector<std::wstring> uris = {resourceIconURI(path, position)};
            if (position < names.size() && names[position].text.empty())
                uris.push_back(resourceIconURI(path, -names[position].id));
            const std::vector<uint8_t> file =
                position < names.size() ? iconFileOfGroup(module, names[position].get()) : std::vector<uint8_t>();
            if (!file.empty()) {
                const std::wstring written =
                    folder.write(std::wstring(entry.cFileName) + L"." + std::to_wstring(position) + L".ico", file);
                // Expected only of the files the system's own loader reads.
                HICON direct =
                    static_cast<HICON>(LoadImageW(nullptr, written.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
                if (direct) {
                    DestroyIcon(direct);
                    uris.push_back(fileURIOf(written));
                    uris.push_back(L"icon" + fileURIOf(written) + L"#0");
                }
            }
            for (const std::wstring& uri : uris) {
                for (int size : {16, 32}) {
                    if (!loads(uri, size))
                        refused.push_back(uri + L" at " + std::to_wstring(size));
                }
            }
        }
        if (module)
            FreeLibrary(module);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    EXPECT_GT(loadedBySystem, 0);
    EXPECT_TRUE(refused.empty()) << refused.size() << " loads refused, of " << loadedBySystem
                                 << " groups the system loads (" << groups << " in all); the first "
                                 << narrow(refused.empty() ? std::wstring() : refused[0]);
}

namespace {

uint32_t read16(const std::vector<uint8_t>& bytes, size_t at) {
    return at + 2 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 : 0;
}

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// Where the parts of a 32-bit module lie that the mutations change.
struct ModuleLayout {
    // The DOS header, the NT headers and the section table.
    std::vector<size_t> headers;
    size_t resourceSection = 0; // its header in the section table
    size_t resourcesStart = 0;  // the resource directories, at the start of their section
    size_t resourcesEnd = 0;
    // Bytes no reader of icons looks at: the DOS stub, the time stamp, the
    // checksum and the section names.
    std::vector<size_t> unread;
};

ModuleLayout layoutOf(const std::vector<uint8_t>& bytes) {
    ModuleLayout layout;
    const size_t pe = read32(bytes, 0x3C);
    const size_t optional = pe + 24;
    const size_t table = optional + read16(bytes, pe + 20);
    const uint32_t resources = read32(bytes, optional + 96 + 2 * 8);
    const size_t tableEnd = std::min<size_t>(table + 40 * read16(bytes, pe + 6), bytes.size());
    for (size_t at = 0; at < tableEnd; ++at)
        (at < 0x40 || at >= pe ? layout.headers : layout.unread).push_back(at);
    for (size_t i = 0; i < 4; ++i) {
        layout.unread.push_back(pe + 8 + i);
        layout.unread.push_back(optional + 64 + i);
    }
    for (size_t s = 0; s < read16(bytes, pe + 6); ++s) {
        const size_t header = table + 40 * s;
        for (size_t i = 0; i < 8; ++i)
            layout.unread.push_back(header + i);
        const uint32_t address = read32(bytes, header + 12);
        const uint32_t rawSize = read32(bytes, header + 16);
        const uint32_t rawStart = read32(bytes, header + 20);
        if (address <= resources && resources - address < rawSize) {
            layout.resourceSection = header;
            layout.resourcesStart = rawStart + (resources - address);
            layout.resourcesEnd = std::min<size_t>(layout.resourcesStart + 1024, rawStart + size_t(rawSize));
        }
    }
    return layout;
}

// Mutation number index of a module: one to four changes, most in its
// headers, the others in its resource directories, or all in bytes no reader
// looks at. A change sets a byte, or moves a 32-bit field (a count, an
// offset, a size) by a power of 16 or to an edge value.
std::vector<std::pair<size_t, uint8_t>> mutationOf(const std::vector<uint8_t>& bytes, const ModuleLayout& layout,
                                                   uint32_t index, bool unread) {
    static const uint8_t kEdgeBytes[] = {0x00, 0x01, 0x02, 0x10, 0x7F, 0x80, 0xFE, 0xFF};
    static const uint32_t kEdgeFields[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    std::mt19937 random(62000 + index);
    std::vector<std::pair<size_t, uint8_t>> changes;
    for (uint32_t n = 1 + random() % 4; n > 0; --n) {
        size_t at = 0;
        if (unread)
            at = layout.unread[random() % layout.unread.size()];
        else if (random() % 4 != 0 || layout.resourcesEnd == layout.resourcesStart)
            at = layout.headers[random() % layout.headers.size()];
        else
            at = layout.resourcesStart + random() % (layout.resourcesEnd - layout.resourcesStart);
        const uint32_t kind = random() % 3;
        if (!unread && kind != 0)
            at -= at % 4;
        if (unread || kind == 0 || at + 4 > bytes.size()) {
            changes.push_back({at, random() % 2 ? kEdgeBytes[random() % 8] : static_cast<uint8_t>(random())});
            continue;
        }
        uint32_t field = read32(bytes, at);
        if (kind == 1) {
            const uint32_t step = 1u << (4 * (random() % 5));
            field = random() % 2 ? field + step : field - step;
        } else {
            field = kEdgeFields[random() % 5];
        }
        for (size_t i = 0; i < 4; ++i)
            changes.push_back({at + i, static_cast<uint8_t>(field >> (8 * i))});
    }
    return changes;
}

// The loads made of each mutated module: the first icon at the small size,
// the second at the large one, the first group by resource id, and the first
// icon by position through an "iconfile" URI.
std::vector<std::pair<std::wstring, int>> loadsOf(const std::wstring& module, int firstGroupId) {
    return {{resourceIconURI(module, 0), 16},
            {resourceIconURI(module, 1), 32},
            {resourceIconURI(module, -firstGroupId), 32},
            {L"icon" + fileURIOf(module) + L"#0", 16}};
}

void writeBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

const wchar_t* const kMutationChild = L"ImageObjectExportsChild.DISABLED_LoadsEachMutatedModule";
// Source|target|progress file|first group id|first mutation|mutations|unread mutations
const wchar_t* const kMutationVariable = L"KIVO_TEST_ICON_MUTATIONS";

struct MutationRuns {
    std::vector<uint32_t> crashed;
    std::vector<uint32_t> lost; // mutations of unread bytes that no longer load
    bool finished = false;
};

// Runs the mutations in children of this program, each going on after the
// mutation that ended the one before it.
MutationRuns runMutations(const std::wstring& source, const std::wstring& target, int firstGroupId, uint32_t count,
                          uint32_t unread, const ScratchFolder& folder) {
    MutationRuns runs;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring progress = folder.file(L"progress.txt");
    HANDLE none = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    for (uint32_t first = 0; first < count;) {
        DeleteFileW(progress.c_str());
        const std::wstring setting = source + L"|" + target + L"|" + progress + L"|" + std::to_wstring(firstGroupId) +
                                     L"|" + std::to_wstring(first) + L"|" + std::to_wstring(count) + L"|" +
                                     std::to_wstring(unread);
        SetEnvironmentVariableW(kMutationVariable, setting.c_str());
        std::wstring command =
            L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + kMutationChild;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = none;
        PROCESS_INFORMATION child = {};
        const BOOL started =
            CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
        SetEnvironmentVariableW(kMutationVariable, nullptr);
        if (!started)
            break;
        const bool ended = WaitForSingleObject(child.hProcess, 240000) == WAIT_OBJECT_0;
        if (!ended)
            TerminateProcess(child.hProcess, 1);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        if (!ended)
            break;
        const std::vector<uint8_t> bytes = ScratchFolder::read(progress);
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        int64_t last = -1;
        bool end = false;
        for (std::string line; std::getline(lines, line);) {
            if (line == "end")
                end = true;
            else if (line.compare(0, 5, "lost ") == 0)
                runs.lost.push_back(static_cast<uint32_t>(std::stoul(line.substr(5))));
            else
                last = std::stoll(line);
        }
        if (end) {
            runs.finished = true;
            break;
        }
        // A child that made no load failed for another reason.
        if (last < first)
            break;
        runs.crashed.push_back(static_cast<uint32_t>(last));
        first = static_cast<uint32_t>(last) + 1;
        runs.finished = first >= count;
    }
    CloseHandle(none);
    return runs;
}

std::string describe(const std::vector<std::pair<size_t, uint8_t>>& changes) {
    std::ostringstream text;
    for (const auto& change : changes)
        text << " 0x" << std::hex << change.first << "=0x" << unsigned(change.second);
    return text.str();
}

} // namespace

// A copy of the system's clock, which has no icon group, with four header
// bytes changed: the resource section's file offset then points into other
// data, which the system's extraction read as resource directories.
TEST(ImageObjectExports, TheClockWithFourHeaderBytesChangedGivesNull) {
    ScratchFolder folder;
    std::vector<uint8_t> bytes = ScratchFolder::read(systemFolder() + L"\\clock.exe");
    ASSERT_GT(bytes.size(), 0x290u);
    // The third byte of the resource section's file offset.
    ASSERT_EQ(layoutOf(bytes).resourceSection + 20 + 2, 0x256u);
    bytes[0x14C] = 0x40;
    bytes[0x1A7] = 0x41;
    bytes[0x256] = 0x01;
    bytes[0x290] = 0x2E;
    const std::wstring module = folder.write(L"m.exe", bytes);
    for (const std::wstring& uri : {resourceIconURI(module, 0), resourceIconURI(module, -1)}) {
        leaveALastError();
        EXPECT_EQ(KIVO_ImageObject_LoadIcon(uri.c_str(), 16, 16), nullptr) << uri;
        EXPECT_TRUE(hasNoLastError()) << uri;
    }
}

// Thousands of modules whose headers or resource directories were changed at
// random, from a module with icons and one without, are loaded in children
// of this program: none may end the process, and those changed only where no
// reader looks still load.
TEST(ImageObjectExports, ModulesWithHeadersChangedAtRandomNeverCrashTheHost) {
    ScratchFolder folder;
    const uint32_t kMutations = 2000;
    const struct {
        const wchar_t* name;
        uint32_t unread; // mutations of unread bytes only, the first ones
    } modules[] = {{L"inetcpl.cpl", 200}, {L"clock.exe", 0}};
    for (const auto& m : modules) {
        const std::wstring source = folder.file(std::wstring(L"source-") + m.name);
        ASSERT_TRUE(CopyFileW((systemFolder() + L"\\" + m.name).c_str(), source.c_str(), FALSE)) << narrow(m.name);
        HMODULE module = LoadLibraryExW(source.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        const std::vector<ResourceName> groups = iconGroupsOf(module);
        FreeLibrary(module);
        // The copy itself loads every icon it has, and nothing when it has none.
        const int firstGroupId = groups.empty() ? 1 : groups[0].id;
        const std::vector<std::pair<std::wstring, int>> loadsOfSource = loadsOf(source, firstGroupId);
        for (size_t i = 0; i < loadsOfSource.size(); ++i) {
            const bool expected = i == 1 ? groups.size() > 1 : !groups.empty();
            EXPECT_EQ(loads(loadsOfSource[i].first, loadsOfSource[i].second), expected)
                << narrow(loadsOfSource[i].first);
        }

        const MutationRuns runs =
            runMutations(source, folder.file(m.name), firstGroupId, kMutations, m.unread, folder);
        const std::vector<uint8_t> sourceBytes = ScratchFolder::read(source);
        const ModuleLayout layout = layoutOf(sourceBytes);
        EXPECT_TRUE(runs.finished) << narrow(m.name);
        auto shown = [&](const std::vector<uint32_t>& indices) {
            return indices.empty() ? std::string()
                                   : describe(mutationOf(sourceBytes, layout, indices[0], indices[0] < m.unread));
        };
        EXPECT_TRUE(runs.crashed.empty()) << narrow(m.name) << ": " << runs.crashed.size() << " of " << kMutations
                                          << " mutations ended the process, the first" << shown(runs.crashed);
        EXPECT_TRUE(runs.lost.empty()) << narrow(m.name) << ": " << runs.lost.size() << " of " << m.unread
                                       << " mutations of unread bytes no longer load, the first" << shown(runs.lost);
    }
}

// The child of the test above: loads the mutations it is given, noting each
// before it is loaded.
TEST(ImageObjectExportsChild, DISABLED_LoadsEachMutatedModule) {
    wchar_t setting[4 * MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(kMutationVariable, setting, 4 * MAX_PATH), 0u);
    std::vector<std::wstring> fields;
    std::wistringstream parts(setting);
    for (std::wstring field; std::getline(parts, field, L'|');)
        fields.push_back(field);
    ASSERT_EQ(fields.size(), 7u);
    const std::vector<uint8_t> source = ScratchFolder::read(fields[0]);
    const std::wstring& target = fields[1];
    const int firstGroupId = std::stoi(fields[3]);
    const uint32_t first = std::stoul(fields[4]);
    const uint32_t count = std::stoul(fields[5]);
    const uint32_t unread = std::stoul(fields[6]);
    const ModuleLayout layout = layoutOf(source);
    HANDLE progress =
        CreateFileW(fields[2].c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(progress, INVALID_HANDLE_VALUE);
    auto note = [progress](const std::string& line) {
        DWORD written = 0;
        WriteFile(progress, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    };
    // What loads of the module itself must load of its copies changed in unread bytes.
    std::vector<bool> expected;
    for (const auto& attempt : loadsOf(fields[0], firstGroupId))
        expected.push_back(loads(attempt.first, attempt.second));
    const std::vector<std::pair<std::wstring, int>> attempts = loadsOf(target, firstGroupId);
    for (uint32_t index = first; index < count; ++index) {
        std::vector<uint8_t> bytes = source;
        for (const auto& change : mutationOf(source, layout, index, index < unread))
            bytes[change.first] = change.second;
        writeBytes(target, bytes);
        note(std::to_string(index) + "\n");
        bool lost = false;
        for (size_t i = 0; i < attempts.size(); ++i)
            lost = (expected[i] && !loads(attempts[i].first, attempts[i].second)) || lost;
        if (index < unread && lost)
            note("lost " + std::to_string(index) + "\n");
    }
    note("end\n");
    CloseHandle(progress);
}
