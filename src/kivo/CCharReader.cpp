/*
 * Supplies code points from a small buffer that is refilled by the encoding. The constructors
 * reduce each kind of text to bytes, a length, an encoding and a character count, and init seeks
 * to the origin. When the buffer runs out, nextAfterRefill has refill decode on from m_nextOffset
 * in the current direction. seek either moves within the buffer or drops it and sets new marks for
 * the next refill.
 */
#include "kivo/CCharReader.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1CharEncoding.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF32CharEncoding.h"
#include "kivo/ICharEncoding.h"
#include "kivo/IString.h"

namespace kivo {

namespace {

template <class T>
int32_t unitsBefore0(const T* text) {
    int32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

CCharReader::CCharReader(const IString& text, StringPosition origin, int32_t total) {
    init(static_cast<const unsigned char*>(text.getData()), text.getByteLength(),
         text.getEncoding().get(), origin, total == -1 ? text.getLength() : total);
}

CCharReader::CCharReader(const char* text, int32_t length) {
    if (length == -1)
        length = unitsBefore0(text);
    init(reinterpret_cast<const unsigned char*>(text), length,
         getGlobalInstance<CLatin1CharEncoding>().get(), StringPosition{0, 0}, length);
}

CCharReader::CCharReader(const wchar_t* text, int32_t length) {
    if (length == -1)
        length = unitsBefore0(text);
    // The length is in bytes, two per unit. The count stays unknown because a surrogate pair is
    // one character in two units: 3 units may be only 2 characters.
    init(reinterpret_cast<const unsigned char*>(text), 2 * length,
         getGlobalInstance<CUTF16CharEncoding>().get(), StringPosition{0, 0}, -1);
}

CCharReader::CCharReader(TCharList<char>& list) {
    int32_t count = list.measure();
    init(reinterpret_cast<const unsigned char*>(list.units), count,
         getGlobalInstance<CLatin1CharEncoding>().get(), StringPosition{0, 0}, count);
}

CCharReader::CCharReader(TCharList<wchar_t>& list) {
    int32_t count = list.measure();
    init(reinterpret_cast<const unsigned char*>(list.units), 2 * count,
         getGlobalInstance<CUTF16CharEncoding>().get(), StringPosition{0, 0}, -1);
}

CCharReader::CCharReader(TCharList<unsigned int>& list) {
    int32_t count = list.measure();
    init(reinterpret_cast<const unsigned char*>(list.units), 4 * count,
         getGlobalInstance<CUTF32CharEncoding>().get(), StringPosition{0, 0}, count);
}

CCharReader::CCharReader(const unsigned char* data, int32_t byteLength,
                         const ICharEncoding* encoding, int32_t total) {
    init(data, byteLength, encoding, StringPosition{0, 0}, total);
}

void CCharReader::init(const unsigned char* data, int32_t byteLength,
                       const ICharEncoding* encoding, StringPosition origin, int32_t total) {
    m_data = data;
    m_byteLength = byteLength;
    m_encoding = encoding;
    m_origin = origin;
    m_total = total;
    m_remaining = -1;
    m_forward = true;
    m_index = -1;
    m_count = 0;
    m_codePoints[0] = 0;
    m_starts[0] = 0;
    m_nextIndex = 0;
    m_nextOffset = 0;
    // Has to come last: seek reads the count, direction and buffer state set above, and an origin
    // at the end makes it count the text.
    seek(origin);
}

int32_t CCharReader::getTotal() {
    if (m_total == -1) {
        if (m_origin.isEnd())
            m_total = m_encoding->countChars(m_data, m_byteLength, 0);
        else
            m_total = m_encoding->countChars(m_data, m_byteLength, m_origin.byteOffset) +
                      m_origin.charIndex;
    }
    return m_total;
}

// After 16 characters read forwards from 0, m_nextIndex is 16 and the first entry is 0. After 10
// read backwards from 10, m_nextIndex is 0 and the first entry is 9.
int32_t CCharReader::firstIndex() const {
    // m_nextIndex has already moved past the buffer in the reading direction.
    return m_forward ? m_nextIndex - m_count : m_nextIndex + m_count - 1;
}

bool CCharReader::refill() {
    m_index = 0;
    m_count = 0;
    int32_t wanted = kBufferSize;
    // Caps the request at what is left: a text of 20 characters gives 16, then 4, and the third
    // call returns false without decoding.
    if (m_remaining != -1 && m_remaining < wanted)
        wanted = m_remaining;
    if (wanted <= 0)
        return false;
    int32_t decoded = 0;
    int32_t position;
    if (m_forward) {
        position = m_encoding->decodeChars(m_codePoints, wanted, decoded, m_data, m_byteLength,
                                           m_nextOffset, m_starts);
        m_nextIndex += decoded;
    } else {
        position = m_encoding->decodeCharsBackwards(m_codePoints, wanted, decoded, m_data,
                                                    m_byteLength, m_nextOffset, m_starts);
        m_nextIndex -= decoded;
    }
    m_nextOffset = position;
    if (m_remaining != -1)
        m_remaining -= decoded;
    m_count = decoded;
    if (decoded == 0)
        return false;
    // The end mark goes one past the last entry; with 16 decoded that is index 16, hence the extra
    // element of m_starts.
    m_starts[decoded] = m_nextOffset;
    return true;
}

bool CCharReader::nextAfterRefill(uint32_t& codePoint) {
    if (!refill()) {
        // Reading forwards to the end has passed each character, so m_nextIndex is the count and
        // getTotal need not count again.
        if (m_forward && m_total == -1)
            m_total = m_nextIndex;
        return false;
    }
    codePoint = m_codePoints[m_index];
    return true;
}

StringPosition CCharReader::getPosition() const {
    // True before the first read as well as after the last one.
    if (m_index < 0 || m_index >= m_count)
        return StringPosition::end();
    int32_t first = firstIndex();
    // Going backwards, the entries hold falling indexes: with first 9, entry 2 is character 7.
    int32_t character = m_forward ? first + m_index : first - m_index;
    return StringPosition{character, m_starts[m_index]};
}

void CCharReader::seek(StringPosition position) {
    // The end marker carries no usable numbers, so it becomes the real count and byte length,
    // which may mean counting the text.
    if (position.isEnd())
        position = StringPosition{getTotal(), m_byteLength};
    if (m_count > 0) {
        int32_t first = firstIndex();
        int32_t entry = m_forward ? position.charIndex - first : first - position.charIndex;
        if (entry >= 0 && entry < m_count) {
            // One before the wanted entry, because next increments first. The marks for the
            // following refill stay valid, as the buffer is kept.
            m_index = entry - 1;
            return;
        }
    }
    m_count = 0;
    m_index = -1;
    m_nextIndex = position.charIndex;
    m_nextOffset = position.byteOffset;
    m_codePoints[0] = 0;
    m_starts[0] = position.byteOffset;
    // Forwards the rest of the text is left, backwards what lies before the position: at 12 of 20
    // characters that is 8 or 12. An unknown count stays -1 and refill then asks for full buffers.
    if (m_forward)
        m_remaining = m_total == -1 ? -1 : m_total - position.charIndex;
    else
        m_remaining = position.charIndex;
}

// Measured from the origin, so reading on does not lower it. An origin at the end has nothing
// ahead of it forwards and the whole text backwards.
int32_t CCharReader::getAvailable() {
    if (m_forward) {
        if (m_origin.isEnd())
            return 0;
        int32_t total = getTotal();
        return total == -1 ? -1 : total - m_origin.charIndex;
    }
    return m_origin.isEnd() ? getTotal() : m_origin.charIndex;
}

} // namespace kivo
