#include "kivo/win32/IconFileCheck.h"

#include "crashhandler/CScopedLibrary.h"
#include "kivo/win32/CMappedFile.h"

#include <climits>
#include <cstring>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t kDirectoryHeader = 6;
const size_t kFileEntry = 16;
const size_t kGroupEntry = 14;

uint16_t read16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t read32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The fields of the two header layouts that decide how many bytes follow.
struct ImageHeader {
    uint32_t size;
    int64_t width;
    int64_t height;
    uint32_t bitCount;
    uint32_t compression;
    uint32_t coloursUsed;
    uint32_t colourEntry;
};

bool readHeader(const uint8_t* bytes, size_t size, ImageHeader& header) {
    if (size < sizeof(BITMAPCOREHEADER))
        return false;
    header.size = read32(bytes);
    if (header.size == sizeof(BITMAPCOREHEADER)) {
        header.width = read16(bytes + 4);
        header.height = read16(bytes + 6);
        header.bitCount = read16(bytes + 10);
        header.compression = BI_RGB;
        header.coloursUsed = 0;
        header.colourEntry = sizeof(RGBTRIPLE);
        return true;
    }
    // BITMAPINFOHEADER and its longer successors (V2, V3, V4, V5).
    const bool known = header.size == sizeof(BITMAPINFOHEADER) || header.size == 52 || header.size == 56 ||
                       header.size == sizeof(BITMAPV4HEADER) || header.size == sizeof(BITMAPV5HEADER);
    if (!known || size < header.size)
        return false;
    header.width = static_cast<int32_t>(read32(bytes + 4));
    header.height = static_cast<int32_t>(read32(bytes + 8));
    header.bitCount = read16(bytes + 14);
    header.compression = read32(bytes + 16);
    header.coloursUsed = read32(bytes + 32);
    header.colourEntry = sizeof(RGBQUAD);
    return true;
}

// Bytes of one row of pixels, padded to whole 32-bit words.
uint64_t rowBytes(int64_t width, uint32_t bitCount) {
    return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

bool isReadableRegion(const MEMORY_BASIC_INFORMATION& region) {
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return region.State == MEM_COMMIT && (region.Protect & readable) && !(region.Protect & PAGE_GUARD);
}

// The bytes from there that can be read, up to at most.
size_t readableExtent(const uint8_t* there, size_t most) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(there);
    uintptr_t end = start;
    while (end - start < most) {
        MEMORY_BASIC_INFORMATION region = {};
        if (!VirtualQuery(reinterpret_cast<const void*>(end), &region, sizeof(region)) || !isReadableRegion(region))
            break;
        const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (regionEnd <= end) // the top of the address space
            break;
        end = regionEnd;
    }
    return end - start < most ? end - start : most;
}

// Whether the module has the resource; its bytes are null when its table
// points outside readable memory.
bool findResource(HMODULE module, LPCWSTR name, LPCWSTR type, const uint8_t*& bytes, size_t& size) {
    bytes = nullptr;
    size = 0;
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    size = SizeofResource(module, found);
    // A module's resource table may point anywhere.
    if (data && readableExtent(data, size) == size)
        bytes = data;
    return true;
}

struct GroupAtPosition {
    int32_t position;
    bool found;
    bool sound;
};

BOOL CALLBACK checkGroupAtPosition(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR parameter) {
    GroupAtPosition& group = *reinterpret_cast<GroupAtPosition*>(parameter);
    if (group.position-- > 0)
        return TRUE;
    group.found = true;
    group.sound = isSoundIconGroup(module, name);
    return FALSE;
}

bool isSoundIconModule(const wchar_t* path, int32_t position) {
    crashhandler::CScopedLibrary module(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module.get())
        return false;
    GroupAtPosition group = {position, false, false};
    EnumResourceNamesW(module.get(), RT_GROUP_ICON, &checkGroupAtPosition, reinterpret_cast<LONG_PTR>(&group));
    // Past the last group ExtractIconExW finds nothing to load.
    return !group.found || group.sound;
}

} // namespace

bool isSoundIconImage(const uint8_t* bytes, size_t size, size_t available) {
    if (size >= sizeof(kPngSignature) && std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0)
        return true;
    ImageHeader header = {};
    if (!readHeader(bytes, size, header))
        return false;
    // An icon's bitmap holds the colour image above its mask: twice as high.
    const int64_t height = header.height / 2;
    const uint32_t bits = header.bitCount;
    if (header.width < 1 || header.height % 2 != 0 || height < 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // The system's loaders multiply the width by the bit count in 32 bits.
    if (header.width * bits > INT32_MAX - 31)
        return false;
    const bool bitFields = header.compression == BI_BITFIELDS && (bits == 16 || bits == 32);
    if (header.compression != BI_RGB && !bitFields)
        return false;
    if (header.coloursUsed > 256)
        return false;
    uint64_t colours = header.coloursUsed;
    if (colours == 0 && bits <= 8)
        colours = uint64_t(1) << bits;
    // The three colour masks follow a plain info header; longer ones hold them.
    const uint64_t masks = bitFields && header.size == sizeof(BITMAPINFOHEADER) ? 3 * sizeof(DWORD) : 0;
    const uint64_t pixelsEnd =
        header.size + masks + colours * header.colourEntry + rowBytes(header.width, bits) * height;
    if (pixelsEnd > size)
        return false;
    // Without its mask in the file, a 32-bit image is drawn by its alpha.
    return bits == 32 || pixelsEnd + rowBytes(header.width, 1) * height <= available;
}

bool isSoundIconDirectory(const uint8_t* bytes, size_t size) {
    if (size < kDirectoryHeader)
        return false;
    const uint16_t type = read16(bytes + 2);
    const size_t count = read16(bytes + 4);
    if (read16(bytes) != 0 || (type != 1 && type != 2) || count == 0 ||
        (size - kDirectoryHeader) / kFileEntry < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + kDirectoryHeader + i * kFileEntry;
        const uint32_t length = read32(entry + 8);
        const uint32_t offset = read32(entry + 12);
        if (offset > size || length > size - offset || !isSoundIconImage(bytes + offset, length, size - offset))
            return false;
    }
    return true;
}

bool isSoundIconFile(const wchar_t* path) {
    CMappedFile file(path);
    return file.data() && isSoundIconDirectory(file.data(), file.size());
}

bool isSoundIconGroup(HMODULE module, LPCWSTR group) {
    const uint8_t* directory = nullptr;
    size_t size = 0;
    if (!findResource(module, group, RT_GROUP_ICON, directory, size))
        return true;
    if (!directory || size < kDirectoryHeader)
        return false;
    const size_t count = read16(directory + 4);
    if ((size - kDirectoryHeader) / kGroupEntry < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t id = read16(directory + kDirectoryHeader + i * kGroupEntry + 12);
        const uint8_t* image = nullptr;
        size_t imageSize = 0;
        // An image that is not there is not loaded: the system fails cleanly.
        if (findResource(module, MAKEINTRESOURCEW(id), RT_ICON, image, imageSize) &&
            (!image || !isSoundIconImage(image, imageSize, readableExtent(image, SIZE_MAX))))
            return false;
    }
    return true;
}

bool isSoundIconSource(const wchar_t* path, int32_t position) {
    std::vector<wchar_t> found(MAX_PATH + 1);
    DWORD length = SearchPathW(nullptr, path, nullptr, static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length >= found.size()) {
        found.resize(length + 1);
        length = SearchPathW(nullptr, path, nullptr, static_cast<DWORD>(found.size()), found.data(), nullptr);
    }
    if (length == 0 || length >= found.size())
        return false;
    {
        CMappedFile file(found.data());
        if (!file.data())
            return false;
        if (file.size() < 2 || file.data()[0] != 'M' || file.data()[1] != 'Z')
            return isSoundIconDirectory(file.data(), file.size());
    }
    return isSoundIconModule(found.data(), position);
}

} // namespace win32
} // namespace kivo
