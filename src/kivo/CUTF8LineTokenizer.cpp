/*
 * Cuts UTF-8 bytes into lines and decodes each into a reused buffer of wide units. hasMore finds
 * the first line lazily; next decodes from m_position up to a break, then moves m_position to the
 * next stretch that decodes to something. The stop search and the decoder must agree on what ends
 * a line: CR, LF or a 0 byte. Counting lines uses the same two steps as next but leaves the cursor
 * alone.
 */
#include "kivo/CUTF8LineTokenizer.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CWCharString.h"
#include "kivo/Unicode.h"
#include "kivo/UnicodeTranscoding.h"

#include <algorithm>
#include <cstring>

namespace kivo {

namespace {

// A run decoded: the units written and their characters, and the bytes read.
struct Decoded {
    TranscodedSize size;
    // Less than the input length when a break ended the run.
    int32_t bytesRead;
};

// decodeRun's loop; kToBreak also ends it before a CR, LF or 0 byte.
template <bool kToBreak>
Decoded decode(const uint8_t* bytes, int32_t length, wchar_t* out) {
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + length;
    wchar_t* o = out;
    int32_t pairs = 0;
    while (p < end) {
        // Four ASCII bytes at a time (none below 0x0E where breaks end the run).
        uint32_t word;
        // memcpy reads the word without needing alignment. Subtracting 0x0E sets the top bit of a
        // byte below it: 0x0D becomes 0xFF, 0x0E becomes 0. A borrow can disturb a neighbour only
        // after a smaller byte was already flagged, so the whole-word answer holds. Tabs also
        // leave this loop and are copied singly below.
        while (end - p >= 4 && (std::memcpy(&word, p, 4),
                                (word & 0x80808080u) == 0 &&
                                    (!kToBreak || ((word - 0x0E0E0E0Eu) & ~word & 0x80808080u) == 0))) {
            o[0] = static_cast<wchar_t>(p[0]);
            o[1] = static_cast<wchar_t>(p[1]);
            o[2] = static_cast<wchar_t>(p[2]);
            o[3] = static_cast<wchar_t>(p[3]);
            o += 4;
            p += 4;
        }
        if (p == end)
            break;
        const uint32_t lead = *p;
        if (lead < 0x80) {
            if (kToBreak && (lead == '\r' || lead == '\n' || lead == 0))
                break;
            *o++ = static_cast<wchar_t>(lead);
            ++p;
            continue;
        }
        if (lead >= 0xC2 && lead < 0xE0 && end - p >= 2 && isUTF8Continuation(p[1])) {
            *o++ = static_cast<wchar_t>((lead & 0x1Fu) << 6 | (p[1] & 0x3Fu));
            p += 2;
            continue;
        }
        if ((lead & 0xF0) == 0xE0 && end - p >= 3 && isUTF8Continuation(p[1]) && isUTF8Continuation(p[2])) {
            const uint32_t unit = (lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            // Overlong forms and surrogate values go on to the general decoder, which settles
            // whether to skip one byte or drop a whole sequence.
            if (unit >= 0x800 && !isSurrogate(unit)) {
                *o++ = static_cast<wchar_t>(unit);
                p += 3;
                continue;
            }
        }
        uint32_t codePoint;
        const int32_t position = static_cast<int32_t>(p - bytes);
        const int32_t next = utf8DecodeChar(codePoint, bytes, length, position);
        if (next == -1) {
            ++p;
            continue;
        }
        p = bytes + next;
        // No sequence yields more units than it has bytes, four bytes giving two units at most, so
        // out needs no more than length units.
        if (codePoint <= 0xFFFF) {
            if (!isSurrogate(codePoint))
                *o++ = static_cast<wchar_t>(codePoint);
        } else {
            *o++ = static_cast<wchar_t>(highSurrogateOf(codePoint));
            *o++ = static_cast<wchar_t>(lowSurrogateOf(codePoint));
            ++pairs;
        }
    }
    const int32_t units = static_cast<int32_t>(o - out);
    // A pair is two units but one character: an ASCII letter and U+1F600 make 3 units, 6 bytes and
    // 2 characters.
    return Decoded{TranscodedSize{2 * units, units - pairs}, static_cast<int32_t>(p - bytes)};
}

} // namespace

// The buffer is created at full size, not just reserved, because decoding writes through its raw
// pointer.
CUTF8LineTokenizer::CUTF8LineTokenizer(const uint8_t* bytes, int32_t length)
    : m_bytes(bytes), m_length(length), m_position(-1), m_units(kUnitsAtFirst),
      m_utf16(getGlobalInstance<CUTF16CharEncoding>()) {}

TranscodedSize CUTF8LineTokenizer::decodeRun(const uint8_t* bytes, int32_t length, wchar_t* out) {
    return decode<false>(bytes, length, out).size;
}

bool CUTF8LineTokenizer::hasMore() {
    if (m_position == -1)
        m_position = findFirstLine();
    return m_position < m_length;
}

String CUTF8LineTokenizer::next() {
    if (!hasMore())
        return String();
    // A line that fits the buffer is decoded as its end is looked for; a
    // longer one (the window's end may cut a sequence) is measured first.
    const int32_t window = std::min(m_length - m_position, static_cast<int32_t>(m_units.size()));
    Decoded line = decode<true>(m_bytes + m_position, window, m_units.data());
    int32_t stop = m_position + line.bytesRead;
    // A fully read window with bytes behind it may have split a sequence, whose bytes were then
    // skipped as malformed. So the line is decoded again from its start. The window equalled the
    // buffer size here, so the resize never shrinks it.
    if (line.bytesRead == window && stop < m_length) {
        stop = stopAfter(m_position);
        m_units.resize(static_cast<size_t>(stop - m_position));
        line = decode<true>(m_bytes + m_position, stop - m_position, m_units.data());
    }
    m_position = findNextLine(stop);
    // Before the end, this happens only for an empty first line, as findNextLine stops just at
    // stretches that decode. Callers tell it from the end through hasMore.
    if (line.size.bytes == 0)
        return String();
    return String(CWCharString::createCompact(m_units.data(), line.size.bytes / 2, line.size.characters, m_utf16.get()));
}

// The first line is looked for again on the next call; the buffer keeps its grown size.
void CUTF8LineTokenizer::reset() {
    m_position = -1;
}

int32_t CUTF8LineTokenizer::getLineCount() const {
    int32_t lines = 0;
    // For a, LF, LF, b the positions are 0, 3 and then the end 4, which makes two lines.
    for (int32_t position = findFirstLine(); position < m_length; ++lines)
        position = findNextLine(stopAfter(position));
    return lines;
}

int32_t CUTF8LineTokenizer::stopAfter(int32_t at) const {
    int32_t position = at;
    while (position < m_length) {
        // Four bytes at a time past words with no byte below 0x0E.
        uint32_t word;
        // Bytes from 0x80 up are cleared by ~word, so words with multi-byte sequences are passed
        // quickly too. A flagged word may hold just a tab, hence the exact test below.
        if (m_length - position >= 4 && (std::memcpy(&word, m_bytes + position, 4),
                                         ((word - 0x0E0E0E0Eu) & ~word & 0x80808080u) == 0)) {
            position += 4;
            continue;
        }
        const uint8_t byte = m_bytes[position];
        if (byte == '\r' || byte == '\n' || byte == 0)
            return position;
        ++position;
    }
    return m_length;
}

bool CUTF8LineTokenizer::isBreakAt(int32_t position) const {
    return position < m_length && (m_bytes[position] == '\r' || m_bytes[position] == '\n');
}

// Skips as the UTF-8 decoding does: a byte that starts no sequence alone,
// a surrogate value (which UTF-16 drops) with its sequence.
bool CUTF8LineTokenizer::decodesAnything(int32_t at) const {
    uint32_t codePoint;
    for (int32_t position = at; position < m_length;) {
        const uint8_t byte = m_bytes[position];
        // An ASCII byte settles the question: a break or 0 ends the stretch with nothing decoded,
        // anything else is a character.
        if (byte < 0x80)
            return byte != '\r' && byte != '\n' && byte != 0;
        const int32_t next = utf8DecodeChar(codePoint, m_bytes, m_length, position);
        if (next != -1 && !isSurrogate(codePoint))
            return true;
        position = next == -1 ? position + 1 : next;
    }
    return false;
}

int32_t CUTF8LineTokenizer::findNextLine(int32_t stop) const {
    int32_t position = stop;
    for (;;) {
        while (isBreakAt(position))
            ++position;
        // A 0 byte ends the text, so m_length is returned even if bytes follow. A break at the
        // very end therefore adds no empty last line.
        if (position == m_length || m_bytes[position] == 0)
            return m_length;
        if (decodesAnything(position))
            return position;
        // position is not at a break here, so stopAfter moves it forward and the loop ends.
        position = stopAfter(position);
    }
}

int32_t CUTF8LineTokenizer::findFirstLine() const {
    if (m_length == 0)
        return m_length;
    // A text that starts with a break has an empty first line.
    if (decodesAnything(0) || isBreakAt(stopAfter(0)))
        return 0;
    return m_length;
}

} // namespace kivo
