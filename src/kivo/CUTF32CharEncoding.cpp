#include "kivo/CUTF32CharEncoding.h"

namespace kivo {

namespace {

uint32_t readUnit(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

int32_t CUTF32CharEncoding::encodeChar(uint32_t codePoint, unsigned char* buffer,
                                       int32_t capacity, int32_t position) const {
    if (position < 0 || position + 4 > capacity)
        return position;
    buffer[position] = static_cast<unsigned char>(codePoint);
    buffer[position + 1] = static_cast<unsigned char>(codePoint >> 8);
    buffer[position + 2] = static_cast<unsigned char>(codePoint >> 16);
    buffer[position + 3] = static_cast<unsigned char>(codePoint >> 24);
    return position + 4;
}

int32_t CUTF32CharEncoding::getEncodedSize(uint32_t) const {
    return 4;
}

int32_t CUTF32CharEncoding::getCharSize(const unsigned char*, int32_t byteLength,
                                        int32_t position) const {
    return position >= 0 && position + 4 <= byteLength ? 4 : -1;
}

int32_t CUTF32CharEncoding::countChars(const unsigned char*, int32_t byteLength,
                                       int32_t position) const {
    return position < byteLength ? (byteLength - position) / 4 : 0;
}

int32_t CUTF32CharEncoding::getTerminatedLength(const unsigned char* data) const {
    int32_t length = 0;
    while (readUnit(data + length))
        length += 4;
    return length;
}

int32_t CUTF32CharEncoding::getCharOffset(const unsigned char*, int32_t byteLength,
                                          int32_t index) const {
    int64_t offset = static_cast<int64_t>(index) * 4;
    return offset > byteLength ? -1 : static_cast<int32_t>(offset);
}

int32_t CUTF32CharEncoding::findCharStart(const unsigned char*, int32_t byteLength,
                                          int32_t position) const {
    return position >= 0 && position + 4 <= byteLength ? position : -1;
}

int32_t CUTF32CharEncoding::decodeChar(uint32_t& codePoint, const unsigned char* data,
                                       int32_t byteLength, int32_t position) const {
    if (position < 0 || position + 4 > byteLength)
        return -1;
    codePoint = readUnit(data + position);
    return position + 4;
}

int32_t CUTF32CharEncoding::decodeNextChar(uint32_t& codePoint, const unsigned char* data,
                                           int32_t byteLength, int32_t position) const {
    return decodeChar(codePoint, data, byteLength, position);
}

int32_t CUTF32CharEncoding::getPreviousCharStart(const unsigned char*, int32_t byteLength,
                                                 int32_t position) const {
    if (position > byteLength)
        position = byteLength;
    return position < 4 ? -1 : position - 4;
}

int32_t CUTF32CharEncoding::decodeCharBefore(uint32_t& codePoint, const unsigned char* data,
                                             int32_t byteLength, int32_t position) const {
    int32_t start = getPreviousCharStart(data, byteLength, position);
    if (start != -1)
        codePoint = readUnit(data + start);
    return start;
}

int32_t CUTF32CharEncoding::decodePreviousChar(uint32_t& codePoint, const unsigned char* data,
                                               int32_t byteLength, int32_t position) const {
    return decodeCharBefore(codePoint, data, byteLength, position);
}

template <> P<CUTF32CharEncoding> createGlobalInstance<CUTF32CharEncoding>() {
    return make<CUTF32CharEncoding>();
}

} // namespace kivo
