#include "kivo/CLatin1CharEncoding.h"

namespace kivo {

int32_t CLatin1CharEncoding::encodeChar(uint32_t codePoint, unsigned char* buffer,
                                        int32_t capacity, int32_t position) const {
    if (position < 0 || position + 1 > capacity)
        return position;
    buffer[position] = codePoint > 0xFF ? '?' : static_cast<unsigned char>(codePoint);
    return position + 1;
}

int32_t CLatin1CharEncoding::getEncodedSize(uint32_t) const {
    return 1;
}

int32_t CLatin1CharEncoding::getCharSize(const unsigned char*, int32_t byteLength,
                                         int32_t position) const {
    return position >= 0 && position + 1 <= byteLength ? 1 : -1;
}

int32_t CLatin1CharEncoding::countChars(const unsigned char*, int32_t byteLength,
                                        int32_t position) const {
    return position < byteLength ? byteLength - position : 0;
}

int32_t CLatin1CharEncoding::getTerminatedLength(const unsigned char* data) const {
    int32_t length = 0;
    while (data[length])
        ++length;
    return length;
}

int32_t CLatin1CharEncoding::getCharOffset(const unsigned char*, int32_t byteLength,
                                           int32_t index) const {
    return index > byteLength ? -1 : index;
}

int32_t CLatin1CharEncoding::findCharStart(const unsigned char*, int32_t byteLength,
                                           int32_t position) const {
    return position >= 0 && position < byteLength ? position : -1;
}

int32_t CLatin1CharEncoding::decodeChar(uint32_t& codePoint, const unsigned char* data,
                                        int32_t byteLength, int32_t position) const {
    if (position < 0 || position >= byteLength)
        return -1;
    codePoint = data[position];
    return position + 1;
}

int32_t CLatin1CharEncoding::decodeNextChar(uint32_t& codePoint, const unsigned char* data,
                                            int32_t byteLength, int32_t position) const {
    return decodeChar(codePoint, data, byteLength, position);
}

int32_t CLatin1CharEncoding::getPreviousCharStart(const unsigned char*, int32_t byteLength,
                                                  int32_t position) const {
    if (position < 1)
        return -1;
    return (position > byteLength ? byteLength : position) - 1;
}

int32_t CLatin1CharEncoding::decodeCharBefore(uint32_t& codePoint, const unsigned char* data,
                                              int32_t byteLength, int32_t position) const {
    int32_t start = getPreviousCharStart(data, byteLength, position);
    if (start != -1)
        codePoint = data[start];
    return start;
}

int32_t CLatin1CharEncoding::decodePreviousChar(uint32_t& codePoint, const unsigned char* data,
                                                int32_t byteLength, int32_t position) const {
    return decodeCharBefore(codePoint, data, byteLength, position);
}

template <> P<CLatin1CharEncoding> createGlobalInstance<CLatin1CharEncoding>() {
    return make<CLatin1CharEncoding>();
}

} // namespace kivo
