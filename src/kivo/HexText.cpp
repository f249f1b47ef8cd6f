#include "kivo/HexText.h"

#include "kivo/CParseError.h"
#include "kivo/IMemoryBlock.h"

namespace kivo {

namespace {

const char kHexDigits[] = "0123456789abcdef";

int hexValue(uint32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    throw CParseError(String("Error parsing hex data."));
}

} // namespace

String toHexString(const unsigned char* data, int32_t length) {
    char* text = new char[2 * length + 1];
    for (int32_t i = 0; i < length; ++i) {
        text[2 * i] = kHexDigits[data[i] >> 4];
        text[2 * i + 1] = kHexDigits[data[i] & 0x0F];
    }
    text[2 * length] = 0;
    return String::adopt(text);
}

void parseHexData(const String& text, IMemoryBlock* block, int32_t offset) {
    int32_t count = text->getLength() / 2;
    block->setSize(offset + count);
    uint8_t* bytes = block->getData() + offset;
    StringPosition position = text->getPosition(0);
    for (int32_t i = 0; i < count; ++i) {
        int high = hexValue(text->nextChar(position));
        int low = hexValue(text->nextChar(position));
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
}

} // namespace kivo
