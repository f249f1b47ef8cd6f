// Icon files and icon images written byte by byte for the icon tests: sound
// ones of each kind that writers make, and ones with one field set wrong.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kivo {
namespace test {

struct IconImageSpec {
    uint32_t headerSize = sizeof(BITMAPINFOHEADER); // or sizeof(BITMAPCOREHEADER), V4, V5
    int32_t width = 32;
    int32_t height = 64; // the header's: colour image above the mask
    uint16_t bitCount = 32;
    uint32_t compression = BI_RGB;
    uint32_t coloursUsed = 0;
    uint32_t bgra = 0xFF336699; // every pixel of a 32-bit image
    uint32_t missingBytes = 0;  // cut from the end of what the header implies
};

inline void put16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline void put32(std::vector<uint8_t>& bytes, uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// Header, colour table or masks, pixels and the AND mask of one image.
inline std::vector<uint8_t> iconImage(const IconImageSpec& spec) {
    std::vector<uint8_t> bytes;
    if (spec.headerSize == sizeof(BITMAPCOREHEADER)) {
        put32(bytes, spec.headerSize);
        put16(bytes, spec.width);
        put16(bytes, spec.height);
        put16(bytes, 1);
        put16(bytes, spec.bitCount);
    } else {
        put32(bytes, spec.headerSize);
        put32(bytes, spec.width);
        put32(bytes, spec.height);
        put16(bytes, 1);
        put16(bytes, spec.bitCount);
        put32(bytes, spec.compression);
        for (int i = 0; i < 3; ++i) // image size, resolutions
            put32(bytes, 0);
        put32(bytes, spec.coloursUsed);
        put32(bytes, 0);
        bytes.resize(spec.headerSize, 0);
    }
    const bool core = spec.headerSize == sizeof(BITMAPCOREHEADER);
    uint32_t colours = spec.coloursUsed;
    if (colours == 0 && spec.bitCount <= 8)
        colours = 1u << spec.bitCount;
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t grey = static_cast<uint8_t>(i * 255 / (colours > 1 ? colours - 1 : 1));
        bytes.insert(bytes.end(), {grey, grey, grey});
        if (!core)
            bytes.push_back(0);
    }
    if (spec.compression == BI_BITFIELDS && spec.headerSize == sizeof(BITMAPINFOHEADER)) {
        const bool wide = spec.bitCount == 32;
        put32(bytes, wide ? 0xFF0000 : 0x7C00);
        put32(bytes, wide ? 0x00FF00 : 0x03E0);
        put32(bytes, wide ? 0x0000FF : 0x001F);
    }
    const int32_t height = spec.height / 2;
    const uint32_t row = (uint32_t(spec.width) * spec.bitCount + 31) / 32 * 4;
    for (int32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < row; x += 4) {
            if (spec.bitCount == 32)
                put32(bytes, spec.bgra);
            else
                put32(bytes, 0);
        }
    }
    const uint32_t maskRow = (uint32_t(spec.width) + 31) / 32 * 4;
    bytes.insert(bytes.end(), size_t(maskRow) * height, 0);
    bytes.resize(bytes.size() - spec.missingBytes);
    return bytes;
}

inline void put32BigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

inline uint32_t crc32Of(const std::vector<uint8_t>& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG image of width x height pixels of one colour (8 bits each of red,
// green, blue, alpha), its rows in stored deflate blocks: what Vista and
// later write for the large images of an icon.
inline std::vector<uint8_t> pngIconImage(uint32_t width, uint32_t height, uint32_t rgba) {
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.push_back(0); // no filter
        for (uint32_t x = 0; x < width; ++x)
            put32BigEndian(rows, rgba);
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t at = 0;;) {
        const size_t length = rows.size() - at < 0xFFFF ? rows.size() - at : 0xFFFF;
        zlib.push_back(at + length == rows.size() ? 1 : 0);
        put16(zlib, static_cast<uint32_t>(length));
        put16(zlib, static_cast<uint32_t>(~length & 0xFFFF));
        zlib.insert(zlib.end(), rows.begin() + at, rows.begin() + at + length);
        at += length;
        if (at == rows.size())
            break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32BigEndian(zlib, b << 16 | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        put32BigEndian(png, static_cast<uint32_t>(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32BigEndian(png, crc32Of(png, start));
    };
    std::vector<uint8_t> header;
    put32BigEndian(header, width);
    put32BigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    chunk("IHDR", header);
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return png;
}

struct IconEntry {
    std::vector<uint8_t> image;
    uint8_t width = 32; // 0 for 256
    uint8_t height = 32;
    uint16_t bitCount = 32; // 0 where the writer leaves it to the header
    int64_t lengthChange = 0; // added to the image's byte count in the directory
    int64_t offsetChange = 0; // added to its offset
};

// A directory of the entries (type 1 icon, 2 cursor), then their images in order.
inline std::vector<uint8_t> iconFile(const std::vector<IconEntry>& entries, uint16_t type = 1) {
    std::vector<uint8_t> bytes;
    put16(bytes, 0);
    put16(bytes, type);
    put16(bytes, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const IconEntry& entry : entries) {
        bytes.insert(bytes.end(), {entry.width, entry.height, 0, 0});
        put16(bytes, 1);
        put16(bytes, entry.bitCount);
        put32(bytes, static_cast<uint32_t>(entry.image.size() + entry.lengthChange));
        put32(bytes, static_cast<uint32_t>(offset + entry.offsetChange));
        offset += static_cast<uint32_t>(entry.image.size());
    }
    for (const IconEntry& entry : entries)
        bytes.insert(bytes.end(), entry.image.begin(), entry.image.end());
    return bytes;
}

// The 190-byte file of a 32 x 32 entry whose header gives the height 0x10000002.
inline std::vector<uint8_t> hugeHeightIconFile() {
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x20, 0x20, 0x00, 0x00, 0x01,
                                  0x00, 0x20, 0x00, 0xA8, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00,
                                  0x28, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                                  0x10, 0x01, 0x00, 0x20, 0x00};
    bytes.insert(bytes.end(), 24, 0x00);
    bytes.insert(bytes.end(), 128, 0xFF);
    return bytes;
}

// An icon group resource naming icon resources by id, each 32 x 32 pixels of
// 32 bits and of the given byte count; count overrides the number of entries.
struct GroupImage {
    uint16_t id;
    uint32_t length;
};

inline std::vector<uint8_t> iconGroup(const std::vector<GroupImage>& images, int count = -1) {
    std::vector<uint8_t> bytes;
    put16(bytes, 0);
    put16(bytes, 1);
    put16(bytes, count < 0 ? static_cast<uint32_t>(images.size()) : static_cast<uint32_t>(count));
    for (const GroupImage& image : images) {
        bytes.insert(bytes.end(), {32, 32, 0, 0});
        put16(bytes, 1);
        put16(bytes, 32);
        put32(bytes, image.length);
        put16(bytes, image.id);
    }
    return bytes;
}

struct ModuleResource {
    LPCWSTR type;
    uint16_t id;
    std::vector<uint8_t> bytes;
    WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
};

// A copy of the module at source, at target, with these resources added.
inline bool writeModuleWithResources(const std::wstring& source, const std::wstring& target,
                                     const std::vector<ModuleResource>& resources) {
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE))
        return false;
    HANDLE update = BeginUpdateResourceW(target.c_str(), FALSE);
    if (!update)
        return false;
    bool written = true;
    for (const ModuleResource& resource : resources) {
        written = written && UpdateResourceW(update, resource.type, MAKEINTRESOURCEW(resource.id),
                                             resource.language,
                                             const_cast<uint8_t*>(resource.bytes.data()),
                                             static_cast<DWORD>(resource.bytes.size()));
    }
    return EndUpdateResourceW(update, !written) && written;
}

} // namespace test
} // namespace kivo
