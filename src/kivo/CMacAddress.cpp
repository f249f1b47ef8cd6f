#include "kivo/CMacAddress.h"

#include "kivo/CException.h"
#include "kivo/CStringFormat.h"

#include <cstring>

namespace kivo {

namespace {

int hexValue(uint32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return -1;
}

// The hexadecimal pairs of text: pairs of characters each followed by one
// separator character (stride 3) or none (stride 2).
bool parsePairs(const String& text, int stride, uint8_t (&bytes)[CMacAddress::kByteCount]) {
    for (int i = 0; i < CMacAddress::kByteCount; ++i) {
        int high = hexValue(text->charAt(i * stride));
        int low = hexValue(text->charAt(i * stride + 1));
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

bool parseMacAddress(const String& text, uint8_t (&bytes)[CMacAddress::kByteCount]) {
    switch (text->getLength()) {
    case 12:
        return parsePairs(text, 2, bytes);
    case 17: {
        uint32_t separator;
        if (!text->indexOf(static_cast<uint32_t>('-')).isEnd())
            separator = '-';
        else if (!text->indexOf(static_cast<uint32_t>(':')).isEnd())
            separator = ':';
        else
            return false;
        // Every group between separators holds exactly two characters, so
        // the separators stand after each pair and nowhere else; a stray one
        // inside a pair is no hexadecimal digit.
        for (int i = 2; i < 17; i += 3) {
            if (text->charAt(i) != separator)
                return false;
        }
        return parsePairs(text, 3, bytes);
    }
    default:
        return false;
    }
}

} // namespace

CMacAddress::CMacAddress() : CMacAddress(String("00-00-00-00-00-00")) {}

CMacAddress::CMacAddress(const uint8_t (&bytes)[kByteCount]) {
    std::memcpy(m_bytes, bytes, kByteCount);
}

CMacAddress::CMacAddress(const String& text) {
    if (!parseMacAddress(text, m_bytes)) {
        CStringFormat message(String("Could not parse mac address '%s'"));
        message.doString(text);
        throw CException(message.toString(), String(nullptr));
    }
}

P<CMacAddress> CMacAddress::create(const uint8_t (&bytes)[kByteCount]) {
    return make<CMacAddress>(bytes);
}

P<CMacAddress> CMacAddress::create(const char* text) {
    return make<CMacAddress>(String(text));
}

String CMacAddress::toString() const {
    CStringFormat text(String("%.2X-%.2X-%.2X-%.2X-%.2X-%.2X"));
    for (uint8_t byte : m_bytes)
        text.doInt(byte, false);
    return text.toString();
}

} // namespace kivo
