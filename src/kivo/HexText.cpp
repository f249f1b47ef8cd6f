/*
 * Converts bytes to pairs of hexadecimal digits and back. Decoding sizes the block first, then
 * steps through the text by StringPosition and sends each character through hexValueOrThrow, whose
 * exception ends the loop at a bad one.
 */
#include "kivo/HexText.h"

#include "kivo/CParseError.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IntegerText.h"

namespace kivo {

namespace {

const char kHexDigits[] = "0123456789abcdef";

int hexValueOrThrow(uint32_t c) {
    int value = hexDigitValue(c);
    if (value < 0)
        throw CParseError(String("Error parsing hex data."));
    return value;
}

} // namespace

int hexDigitValue(uint32_t c) {
    int value = integertext::digitValue(c);
    // Values of 16 and more from the general digit reader count as no digit here.
    return value < 16 ? value : -1;
}

String toHexString(const unsigned char* data, int32_t length) {
    // Two characters per byte plus the closing 0; the array is handed to String::adopt and not
    // deleted here.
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
    // Fetched only after setSize, when the block has its final size.
    uint8_t* bytes = block->getData() + offset;
    StringPosition position = text->getPosition(0);
    for (int32_t i = 0; i < count; ++i) {
        int high = hexValueOrThrow(text->nextChar(position));
        int low = hexValueOrThrow(text->nextChar(position));
        // The digits 'a' and '7' give 10 * 16 + 7 = 167.
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
}

} // namespace kivo
