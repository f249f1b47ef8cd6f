#include "capi/HostTestSupport.h"
#include "kivo/win32/IconFileBuilder.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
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

