// CString: construction and conversion between encodings, positions and character access,
// substrings and accessors.
#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1CharEncoding.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CStringSlice.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/String.h"
#include "kivo/StringHelpers.h"
#include "kivo/Unicode.h"
#include "kivo/UnicodeTranscoding.h"

#include <cstring>
#include <typeinfo>

namespace kivo {

using stringhelpers::allocateTerminated;

namespace {

// previousChar ends here when the encoding cannot decode backwards; a caller that asks
// canMoveBackwards first avoids the exception.
[[noreturn]] void throwNoBackwardDecoding() {
    throw CMethodNotImplementedError(String());
}

} // namespace

// The general form: setUp resolves the -1 values and decides by mode who owns the buffer.
CString::CString(const void* data, int byteLength, int charCount, bool terminated,
                 ICharEncoding* encoding, int mode) {
    setUp(data, byteLength, charCount, terminated, encoding, mode);
}

// The bytes are copied even when other only borrows them, so the new string does not depend on
// that buffer. Byte length and character count are passed on, so neither is worked out again.
// Naming the bases starts them fresh instead of copying their state from other.
CString::CString(const CString& other) : IString(), CObject() {
    setUp(other.m_data, other.m_byteLength, other.m_charCount, true, other.m_encoding.get(), kCopy);
}

CString::CString(const char* text, int length, int mode) {
    // Latin-1 has one byte per character, so length serves as both counts: 5 means 5 bytes and 5
    // characters. With -1, setUp measures the bytes first and then counts.
    setUp(text, length, length, length == -1, getGlobalInstance<CLatin1CharEncoding>().get(), mode);
}

CString::CString(const wchar_t* text, int length, int mode) {
    // A UTF-16 unit takes 2 bytes, so a length of 3 becomes 6; -1 has to pass unchanged, since
    // setUp would not read -2 as a request to measure. The characters are counted in either case,
    // because a surrogate pair is two units but one character.
    setUp(text, length == -1 ? -1 : 2 * length, -1, length == -1,
          getGlobalInstance<CUTF16CharEncoding>().get(), mode);
}

namespace {

// Any target through its own operations.
struct GeneralEncoder {
    // Held without a count, so the target has to stay alive as long as the encoder is used.
    const ICharEncoding* target;
    int size(uint32_t codePoint) const { return target->getEncodedSize(codePoint); }
    int put(uint32_t codePoint, unsigned char* buffer, int capacity, int position) const {
        return target->encodeChar(codePoint, buffer, capacity, position);
    }
};

// The UTF-16 and UTF-8 encodings inline, so that the common conversions
// cost no call per character. Each answers exactly as its encoding does.
struct UTF16Encoder {
    static int size(uint32_t codePoint) { return utf16EncodedSize(codePoint); }
    static int put(uint32_t codePoint, unsigned char* buffer, int capacity, int position) {
        return utf16EncodeChar(codePoint, buffer, capacity, position);
    }
};

struct UTF8Encoder {
    static int size(uint32_t codePoint) { return utf8EncodedSize(codePoint); }
    static int put(uint32_t codePoint, unsigned char* buffer, int capacity, int position) {
        return utf8EncodeChar(codePoint, buffer, capacity, position);
    }
};

// Reads a string as the character reader does from its start (up to its
// character count, skipping what does not decode), but in larger chunks and
// without recording where each character starts.
class ChunkDecoder {
public:
    // Keeps a raw pointer into the source's buffer, so the source must outlive the decoder.
    explicit ChunkDecoder(const IString& source)
        : m_data(static_cast<const unsigned char*>(source.getData())),
          m_byteLength(source.getByteLength()), m_encoding(source.getEncoding()),
          m_total(source.getLength()) {}

    // Each call starts again at the first byte with its state in locals, which lets encodeAll run
    // it twice over the same text. A total of 600 is read as 256, 256 and 88 when each read is
    // filled; then wanted is 0 and the walk ends. A total of -1 sets no limit.
    template <class Visit>
    void forEach(Visit visit) const {
        uint32_t codePoints[kChunk];
        int32_t remaining = m_total;
        int32_t position = 0;
        for (;;) {
            int32_t wanted = kChunk;
            if (remaining != -1 && remaining < wanted)
                wanted = remaining;
            if (wanted <= 0)
                return;
            int32_t count = 0;
            position = m_encoding->decodeChars(codePoints, wanted, count, m_data, m_byteLength,
                                               position, nullptr);
            // Nothing more decodes. Without this exit, a source whose bytes run out before its
            // count, or one with count -1, would loop forever.
            if (count == 0)
                return;
            // Subtracts what was delivered, not what was asked for, since a read may come back
            // short.
            if (remaining != -1)
                remaining -= count;
            for (int32_t i = 0; i < count; ++i)
                visit(codePoints[i]);
        }
    }

private:
    static constexpr int32_t kChunk = 256;
    const unsigned char* m_data;
    int32_t m_byteLength;
    P<ICharEncoding> m_encoding;
    int32_t m_total;
};

// Measures exactly first, so the buffer is allocated once.
template <class Encoder>
unsigned char* encodeAll(const ChunkDecoder& source, const ICharEncoding* target,
                         const Encoder& encoder, int& total, int& characters) {
    int measured = 0;
    int counted = 0;
    // A character the target cannot hold has no positive size and adds to neither count: an "a"
    // followed by a euro sign, encoded in Latin-1, measures 1 byte and 1 character.
    source.forEach([&](uint32_t codePoint) {
        int size = encoder.size(codePoint);
        if (size > 0) {
            measured += size;
            ++counted;
        }
    });
    unsigned char* buffer = allocateTerminated(target, measured);
    int position = 0;
    // This pass has to write exactly what the first one measured, so put must leave position alone
    // for each character that was not counted there.
    source.forEach([&](uint32_t codePoint) {
        position = encoder.put(codePoint, buffer, measured, position);
    });
    total = measured;
    characters = counted;
    return buffer;
}

// UTF-8 to UTF-16 and back as whole runs, when both sides are the exact
// classes; null for any other pair.
unsigned char* transcodeDirectly(const IString& source, const ICharEncoding* target, int& total,
                                 int& characters) {
    // The two pointers are set as a pair below; the code after the branches relies on both being
    // set.
    TranscodedSize (*convert)(const unsigned char*, int32_t, int32_t, unsigned char*) = nullptr;
    int64_t (*bound)(const unsigned char*, int32_t) = nullptr;
    P<ICharEncoding> from = source.getEncoding();
    // typeid looks at the object itself, so a null target throws std::bad_typeid here, before
    // anything is allocated.
    const std::type_info& kind = typeid(*target);
    const std::type_info& sourceKind = typeid(*from);
    if (kind == typeid(CUTF16CharEncoding) && sourceKind == typeid(CUTF8CharEncoding)) {
        convert = &utf8ToUTF16;
        bound = &utf16BytesAtMostFromUTF8;
    } else if (kind == typeid(CUTF8CharEncoding) && sourceKind == typeid(CUTF16CharEncoding)) {
        convert = &utf16ToUTF8;
        bound = &utf8BytesAtMostFromUTF16;
    } else {
        return nullptr;
    }
    const unsigned char* data = static_cast<const unsigned char*>(source.getData());
    const int32_t byteLength = source.getByteLength();
    // The source's character count limits the conversion too, because a string may count fewer
    // characters than its bytes decode to.
    const int32_t maxChars = source.getLength();
    // Well-formed text, read to its end, fills the bound exactly: one
    // counting pass, one allocation, one converting pass. A bound beyond
    // what a string can hold (malformed bytes count in it too) is measured.
    const int64_t atMost = bound(data, byteLength);
    unsigned char* buffer = nullptr;
    TranscodedSize size{0, 0};
    // Compared in 64 bits before the cast, as the bound can exceed an int32_t. For the UTF-8 text
    // "aé", 3 bytes, the bound is 4 bytes of UTF-16; the conversion writes 4, so the first buffer
    // is kept.
    if (atMost <= INT32_MAX - 4) {
        buffer = allocateTerminated(target, static_cast<int32_t>(atMost));
        size = convert(data, byteLength, maxChars, buffer);
    }
    if (!buffer || size.bytes != atMost) {
        // Something was skipped or the count ended early: measure exactly, so
        // that the text keeps no larger buffer than it needs.
        delete[] buffer;
        // Without an output buffer the converter only measures. The call after the allocation gets
        // the same input and limit, so it fills exactly size.bytes.
        size = convert(data, byteLength, maxChars, nullptr);
        buffer = allocateTerminated(target, size.bytes);
        convert(data, byteLength, maxChars, buffer);
    }
    total = size.bytes;
    characters = size.characters;
    return buffer;
}

} // namespace

// A null from the direct route means that the pair is not handled there, and the decoder and an
// encoder take over. On both routes the string owns a new terminated buffer and knows both
// lengths, so setUp, which would copy or count again, is not needed.
CString::CString(const IString& source, ICharEncoding* target) {
    int total = 0;
    int characters = 0;
    m_data = transcodeDirectly(source, target, total, characters);
    if (m_data) {
        m_byteLength = total;
        m_terminated = true;
        m_ownsBuffer = true;
        m_encoding = target;
        m_charCount = characters;
        return;
    }
    ChunkDecoder reader(source);
    // Only the exact classes: a derived encoding may encode differently.
    const std::type_info& kind = typeid(*target);
    // Each branch instantiates its own encodeAll, so the class is tested once per string instead
    // of once per character.
    if (kind == typeid(CUTF16CharEncoding))
        m_data = encodeAll(reader, target, UTF16Encoder(), total, characters);
    else if (kind == typeid(CUTF8CharEncoding))
        m_data = encodeAll(reader, target, UTF8Encoder(), total, characters);
    else
        m_data = encodeAll(reader, target, GeneralEncoder{target}, total, characters);
    m_byteLength = total;
    m_terminated = true;
    m_ownsBuffer = true;
    m_encoding = target;
    m_charCount = characters;
}

// Copied, converted and adopted buffers are all released as arrays of unsigned char, so an adopted
// one must have been allocated as such. A borrowed buffer is left to its owner.
CString::~CString() {
    if (m_ownsBuffer && m_data)
        delete[] const_cast<unsigned char*>(m_data);
}

void CString::setUp(const void* data, int byteLength, int charCount, bool terminated,
                    ICharEncoding* encoding, int mode) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Must come first: the copy and the character count below both need the real byte length.
    if (byteLength == -1)
        byteLength = encoding->getTerminatedLength(bytes);
    // Any value other than adopt or borrow copies, so an unexpected mode cannot leave the string
    // pointing at the caller's memory.
    if (mode != kAdopt && mode != kBorrow) {
        unsigned char* buffer = allocateTerminated(encoding, byteLength);
        // Empty text may come with a null pointer, which memcpy must not receive even for 0 bytes.
        if (byteLength > 0)
            std::memcpy(buffer, bytes, byteLength);
        m_data = buffer;
        m_terminated = true;
        m_ownsBuffer = true;
    } else {
        // Here terminated is the caller's word; nothing looks for a terminator behind the bytes.
        m_data = bytes;
        m_terminated = terminated;
        m_ownsBuffer = mode == kAdopt;
    }
    m_byteLength = byteLength;
    m_encoding = encoding;
    // A given count is stored without a check. Counting reads m_data, so this has to follow the
    // buffer setup.
    m_charCount = charCount == -1 ? encoding->countChars(m_data, byteLength, 0) : charCount;
}

// --- positions and character access

StringPosition CString::getPosition(int index) const {
    // Only -1 gives the end marker. Another index past the text keeps its value and gets byte
    // offset -1, so users of a position test the offset as well as the marker.
    if (index == -1)
        return StringPosition::end();
    return StringPosition{index, m_encoding->getCharOffset(m_data, m_byteLength, index)};
}

// A forward move scans only the rest of the text: in UTF-16 without surrogates, {2, 4} moved by 3
// finds offset 6 in the tail and gives {5, 10}. A backward move recounts from the start through
// getPosition, so it needs no backward decoding.
StringPosition CString::movePosition(StringPosition position, int delta) const {
    int target = position.charIndex + delta;
    if (delta < 0)
        return getPosition(target);
    if (delta == 0)
        return position;
    // Keeps the tail passed below inside the buffer and its length from going negative.
    if (position.byteOffset < 0 || position.byteOffset > m_byteLength)
        return StringPosition::end();
    int offset = m_encoding->getCharOffset(m_data + position.byteOffset,
                                           m_byteLength - position.byteOffset, delta);
    // Past the end: the same answer getPosition gives beyond the end.
    return StringPosition{target, offset == -1 ? -1 : position.byteOffset + offset};
}

bool CString::canMoveBackwards() const {
    return m_encoding->canDecodeBackwards();
}

uint32_t CString::nextChar(StringPosition& position) const {
    // The count is tested as well as the bytes, since the string may count fewer characters than
    // its buffer holds. On failure position stays put; a real U+0000 also returns 0 but moves
    // position on, which tells the two apart.
    if (position.charIndex >= m_charCount || position.byteOffset < 0)
        return 0;
    uint32_t codePoint = 0;
    int next = m_encoding->decodeNextChar(codePoint, m_data, m_byteLength, position.byteOffset);
    if (next == -1)
        return 0;
    position = StringPosition{position.charIndex + 1, next};
    return codePoint;
}

uint32_t CString::previousChar(StringPosition& position) const {
    // Tested before the capability check, so at the start the answer is 0 even for an encoding
    // that would otherwise throw.
    if (position.charIndex == 0)
        return 0;
    if (!m_encoding->canDecodeBackwards())
        throwNoBackwardDecoding();
    uint32_t codePoint = 0;
    int start = m_encoding->decodePreviousChar(codePoint, m_data, m_byteLength, position.byteOffset);
    // Nothing decodes before this point; going to the start lets a backward loop that tests
    // charIndex end.
    if (start == -1) {
        position = StringPosition{0, 0};
        return 0;
    }
    position = StringPosition{position.charIndex - 1, start};
    return codePoint;
}

uint32_t CString::charAt(int index) const {
    return charAt(getPosition(index));
}

uint32_t CString::charAt(StringPosition position) const {
    // Only the bytes are checked here, not m_charCount. With five Latin-1 bytes counted as 2
    // characters, charAt(3) reads the fourth byte, while charAtChecked(3) answers 0.
    if (position.byteOffset < 0 || position.byteOffset >= m_byteLength)
        return 0;
    uint32_t codePoint = 0;
    if (m_encoding->decodeNextChar(codePoint, m_data, m_byteLength, position.byteOffset) == -1)
        return 0;
    return codePoint;
}

uint32_t CString::charAtChecked(int index) const {
    return charAtChecked(getPosition(index));
}

uint32_t CString::charAtChecked(StringPosition position) const {
    if (position.charIndex < 0 || position.charIndex >= m_charCount)
        return 0;
    return charAt(position);
}

int CString::hashCode() const {
    CCharReader reader(*this);
    uint32_t h = 0;
    uint32_t c;
    // Both halves leave bit 31 clear, so the result is never negative; an empty string gives 0.
    // For "ab", 'a' gives 97; then 97 << 3 is 776, (97 >> 2) ^ 98 is 122, and 776 ^ 122 gives 882.
    while (reader.next(c))
        h = ((h & 0x0FFFFFFF) << 3) ^ (((h >> 2) ^ c) & 0x7FFFFFFF);
    return static_cast<int>(h);
}

// --- substrings

P<IString> CString::subString(StringPosition begin, StringPosition end) const {
    // Ends outside the text are moved to its end. With five Latin-1 characters, subString(2, 9)
    // gets {9, -1} for its end, which becomes {5, 5}, and the slice holds 3 characters.
    StringPosition last{m_charCount, m_byteLength};
    if (end.isEnd() || end.byteOffset < 0 || end.byteOffset > m_byteLength)
        end = last;
    if (begin.isEnd() || begin.byteOffset < 0 || begin.byteOffset > m_byteLength)
        begin = last;
    // An end before the begin gives an empty slice at begin instead of a negative length.
    if (end.byteOffset < begin.byteOffset)
        end = begin;
    // Taken from the positions without decoding, so index and offset of a position must belong
    // together; a negative difference is cut to 0.
    int characters = end.charIndex - begin.charIndex;
    // No bytes are copied: the slice points into this buffer and is handed this string as its
    // parent.
    return P<IString>::takeOver(new CStringSlice(m_data + begin.byteOffset,
                                                 end.byteOffset - begin.byteOffset,
                                                 characters < 0 ? 0 : characters,
                                                 m_encoding.get(), this));
}

P<IString> CString::subString(int begin, int end) const {
    return subString(getPosition(begin), getPosition(end));
}

// --- accessors

bool CString::isNull() const {
    return false;
}

uint32_t CString::getEncodingId() const {
    return m_encoding->getId();
}

bool CString::hasEncoding(uint32_t id) const {
    return m_encoding->getId() == id;
}

P<ICharEncoding> CString::getEncoding() const {
    return m_encoding;
}

int CString::getLength() const {
    return m_charCount;
}

bool CString::isEmpty() const {
    return m_charCount == 0;
}

bool CString::isTerminated() const {
    return m_terminated;
}

P<IString> CString::toTerminated() const {
    // The const_cast is needed because P<IString> holds a non-const pointer; the same object is
    // handed out.
    if (m_terminated)
        return P<IString>(const_cast<CString*>(this));
    return P<IString>::takeOver(
        new CString(m_data, m_byteLength, m_charCount, true, m_encoding.get(), kCopy));
}

const void* CString::getData() const {
    return m_data;
}

int CString::getByteLength() const {
    return m_byteLength;
}

} // namespace kivo
