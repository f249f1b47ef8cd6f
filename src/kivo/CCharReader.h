// Decodes a string, a Latin-1 or UTF-16 text or a character list a few code
// points at a time, forwards or backwards, so that comparing, searching and
// converting loops make one call into the encoding per 16 characters. Lives
// on the stack of one operation and holds no reference to what it reads.
#pragma once

#include "kivo/StringPosition.h"
#include "kivo/TCharList.h"

#include <cstdint>

namespace kivo {

class ICharEncoding;
class IString;

class CCharReader {
public:
    static constexpr int32_t kBufferSize = 16;

    // total: the character count of the whole text, -1 for the string's length.
    explicit CCharReader(const IString& text, StringPosition origin = StringPosition{0, 0},
                         int32_t total = -1);
    // Latin-1 bytes; length -1 measures up to the 0 byte.
    explicit CCharReader(const char* text, int32_t length = -1);
    // UTF-16 units; length -1 measures up to the 0 unit. The count is unknown
    // until the end is reached.
    explicit CCharReader(const wchar_t* text, int32_t length = -1);
    explicit CCharReader(TCharList<char>& list);
    explicit CCharReader(TCharList<wchar_t>& list);
    explicit CCharReader(TCharList<unsigned int>& list);
    // Raw encoded bytes with a known or unknown (-1) character count.
    CCharReader(const unsigned char* data, int32_t byteLength, const ICharEncoding* encoding,
                int32_t total);

    // The next code point in the reading direction; false at the end. Inline
    // while the buffer lasts, so that loops over text call out once per refill.
    bool next(uint32_t& codePoint) {
        if (++m_index < m_count) {
            codePoint = m_codePoints[m_index];
            return true;
        }
        return nextAfterRefill(codePoint);
    }
    // Position of the code point last read; {-1,-1} when the buffer is exhausted.
    StringPosition getPosition() const;
    // The next read yields the character at position (reading forwards), or the
    // one before it (reading backwards from outside the decoded buffer).
    void seek(StringPosition position);
    void rewind() { seek(m_origin); }
    // Characters from the origin to the end in the reading direction; -1 while unknown.
    int32_t getAvailable();
    // Changes the direction; callers seek again afterwards.
    void setForward(bool forward) { m_forward = forward; }
    bool isForward() const { return m_forward; }
    // The character count of the whole text, counted if it is not yet known.
    int32_t getTotal();
    // The count when known in advance or already reached, else -1.
    int32_t getKnownTotal() const { return m_total; }

private:
    void init(const unsigned char* data, int32_t byteLength, const ICharEncoding* encoding,
              StringPosition origin, int32_t total);
    bool refill();
    bool nextAfterRefill(uint32_t& codePoint);
    // Character index of the first buffer entry.
    int32_t firstIndex() const;

    const unsigned char* m_data;
    int32_t m_byteLength;
    const ICharEncoding* m_encoding;
    StringPosition m_origin;
    int32_t m_total;
    int32_t m_remaining;
    bool m_forward;
    int32_t m_index;
    int32_t m_count;
    uint32_t m_codePoints[kBufferSize];
    int32_t m_starts[kBufferSize + 1];
    int32_t m_nextIndex;
    int32_t m_nextOffset;
};

} // namespace kivo
