/*
 * Converts whole byte blocks to Base64 text and back in memory. The encoder turns groups of three
 * bytes into four characters and pads the last one. The decoder first filters and checks all
 * characters, then checks where the padding stands, and only then allocates and fills the block,
 * so malformed text raises before any block exists. Both directions rest on one alphabet, since
 * the decoding table is built from the encoding one.
 */
#include "kivo/Base64.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CParseError.h"

#include <string>
#include <vector>

namespace kivo {

namespace {

const char kAlphabet[64] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f',
    'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v',
    'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '/'};
const char kPad = '=';
// Outside the digit values 0 to 63. The pad character maps to it as well, so code that accepts
// padding must test for kPad separately.
const uint8_t kNoDigit = 255;

struct DigitTable {
    uint8_t values[256];
    constexpr DigitTable() : values() {
        for (int i = 0; i < 256; ++i)
            values[i] = kNoDigit;
        for (int i = 0; i < 64; ++i)
            values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    }
};

constexpr DigitTable kDigits;

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

[[noreturn]] void throwParseError() {
    throw CParseError(String("Error parsing Base64 text."));
}

} // namespace

String encodeBase64(const uint8_t* data, int32_t length) {
    // A null pointer is accepted together with length 0, which gives the empty text.
    if (length < 0 || (!data && length > 0))
        throw CInvalidArgError(String(length < 0 ? "negative length" : "no bytes"),
                               String("encodeBase64"));
    if (length == 0)
        return String();
    // 5 bytes make 1 full group and a rest of 2, so 8 characters.
    int32_t groups = length / 3;
    int32_t rest = length - 3 * groups;
    std::string out;
    out.reserve(static_cast<size_t>(4 * groups + (rest ? 4 : 0)));
    const uint8_t* b = data;
    for (int32_t i = 0; i < groups; ++i, b += 3) {
        // The bytes 4D 61 6E split into the digits 19, 22, 5 and 46, which is "TWFu".
        out.push_back(kAlphabet[b[0] >> 2]);
        out.push_back(kAlphabet[((b[0] & 3) << 4) | (b[1] >> 4)]);
        out.push_back(kAlphabet[((b[1] & 15) << 2) | (b[2] >> 6)]);
        out.push_back(kAlphabet[b[2] & 63]);
    }
    // The 8 bits of a single byte fill one digit and the top two bits of a second: 4D gives 19 and
    // 16, so "TQ==".
    if (rest == 1) {
        out.push_back(kAlphabet[b[0] >> 2]);
        out.push_back(kAlphabet[(b[0] & 3) << 4]);
        out.push_back(kPad);
        out.push_back(kPad);
    } else if (rest == 2) {
        // 16 bits need three digits; the low two bits of the third are 0.
        out.push_back(kAlphabet[b[0] >> 2]);
        out.push_back(kAlphabet[((b[0] & 3) << 4) | (b[1] >> 4)]);
        out.push_back(kAlphabet[(b[1] & 15) << 2]);
        out.push_back(kPad);
    }
    return String::fromCodePage(out.data(), static_cast<int>(out.size()));
}

P<IMemoryBlock> decodeBase64(const char* text, int32_t length, IMemoryManager* manager) {
    if (length < 0 || (!text && length > 0))
        throw CInvalidArgError(String(length < 0 ? "negative length" : "no text"),
                               String("decodeBase64"));

    // The significant characters: white space (line breaks of wrapped text)
    // is dropped, so it can never shift the groups behind it.
    std::vector<char> digits;
    digits.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        char c = text[i];
        if (isAsciiSpace(c))
            continue;
        // The cast matters: a char above 127 may be negative and would index in front of the
        // table. Padding passes here, as its place can be judged only once the white space is
        // gone.
        if (c != kPad && kDigits.values[static_cast<uint8_t>(c)] == kNoDigit)
            throwParseError();
        digits.push_back(c);
    }

    // Rounds down: 6 digits make 1 group, and the last two have been checked against the alphabet
    // but are not decoded.
    int32_t groups = static_cast<int32_t>(digits.size() / 4);
    // Padding only ends the last full group: "xx==" or "xxx=". Anything after
    // it, also in the ignored tail, would be data the size cuts off.
    for (size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] != kPad)
            continue;
        // With 8 digits, index 6 has place 2 and 6 - 2 + 4 is 8, so it lies in the last group and
        // digits[7] exists. With 10 digits the same padding is refused.
        size_t place = i % 4;
        bool inLastGroup = i - place + 4 == digits.size();
        bool fits = inLastGroup && (place == 3 || (place == 2 && digits[i + 1] == kPad));
        if (!fits)
            throwParseError();
    }

    // An upper bound; padding lowers the final size.
    int32_t capacity = 3 * groups;
    P<IMemoryBlock> block;
    if (manager)
        block = manager->allocate(capacity);
    else
        block = CMemoryBlock::create(capacity);
    block->fill(0);

    uint8_t* out = block->getData();
    int32_t size = 0;
    for (int32_t g = 0; g < groups; ++g) {
        const char* group = &digits[static_cast<size_t>(4 * g)];
        unsigned a = kDigits.values[static_cast<uint8_t>(group[0])];
        unsigned b = kDigits.values[static_cast<uint8_t>(group[1])];
        // For a pad character c or d is 255; the branches below leave the group before using such
        // a value.
        unsigned c = kDigits.values[static_cast<uint8_t>(group[2])];
        unsigned d = kDigits.values[static_cast<uint8_t>(group[3])];
        uint8_t* bytes = out + 3 * g;
        bytes[0] = static_cast<uint8_t>((a << 2) + ((b >> 4) & 3));
        // The padding check ensures that the fourth character is a pad as well, so only one byte
        // is left.
        if (group[2] == kPad) {
            bytes[1] = static_cast<uint8_t>(b << 4);
            bytes[2] = 0;
            size += 1;
            continue;
        }
        bytes[1] = static_cast<uint8_t>(((b & 15) << 4) + ((c >> 2) & 15));
        if (group[3] == kPad) {
            bytes[2] = static_cast<uint8_t>(c << 6);
            size += 2;
            continue;
        }
        // The cast keeps the low two bits of c, the higher ones being in bytes[1] already.
        bytes[2] = static_cast<uint8_t>((c << 6) + d);
        size += 3;
    }
    // Sets the real byte count: "TQ==" has capacity 3 but size 1.
    block->setSize(size);
    return block;
}

} // namespace kivo
