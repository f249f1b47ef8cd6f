// UTF-32, little-endian 4-byte units without a byte-order mark. No value is
// tested: every unit is one character.
#pragma once

#include "kivo/P.h"
#include "kivo/TFixedWidthCharEncoding.h"

namespace kivo {

// Passes itself and the unit width of 4 to the base template, which lets the base name the static
// readUnit and writeUnit at compile time.
class CUTF32CharEncoding : public TFixedWidthCharEncoding<CUTF32CharEncoding, 4> {
public:
    uint32_t getId() const override { return kUTF32Id; }
    const char* getName() const override { return "UTF-32"; }

    // The casts come before the shifts because a byte would otherwise promote to signed int, where
    // 0x80 << 24 does not fit. The bytes 00 F6 01 00 give 0x1F600 on any host, aligned or not.
    static uint32_t readUnit(const unsigned char* bytes) {
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    // The caller must provide four writable bytes; nothing is checked here.
    static void writeUnit(uint32_t codePoint, unsigned char* bytes) {
        bytes[0] = static_cast<unsigned char>(codePoint);
        bytes[1] = static_cast<unsigned char>(codePoint >> 8);
        bytes[2] = static_cast<unsigned char>(codePoint >> 16);
        bytes[3] = static_cast<unsigned char>(codePoint >> 24);
    }
};

template <class I> P<I> createGlobalInstance();
template <> P<CUTF32CharEncoding> createGlobalInstance<CUTF32CharEncoding>();

} // namespace kivo
