// ISO 8859-1: one byte per character, code points 0-255; characters above
// 0xFF are stored as "?".
#pragma once

#include "kivo/P.h"
#include "kivo/TFixedWidthCharEncoding.h"

namespace kivo {

class CLatin1CharEncoding : public TFixedWidthCharEncoding<CLatin1CharEncoding, 1> {
public:
    uint32_t getId() const override { return kLatin1Id; }
    const char* getName() const override { return "Latin-1"; }

    static uint32_t readUnit(const unsigned char* bytes) { return bytes[0]; }
    static void writeUnit(uint32_t codePoint, unsigned char* bytes) {
        bytes[0] = codePoint > 0xFF ? '?' : static_cast<unsigned char>(codePoint);
    }
};

template <class I> P<I> createGlobalInstance();
template <> P<CLatin1CharEncoding> createGlobalInstance<CLatin1CharEncoding>();

} // namespace kivo
