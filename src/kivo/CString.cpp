#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/CCharacterTables.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CLatin1CharEncoding.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CStringSlice.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/Cast.h"
#include "kivo/String.h"
#include "kivo/Unicode.h"
#include "kivo/UnicodeTranscoding.h"

#include <cstring>
#include <cwchar>
#include <typeinfo>

namespace kivo {

namespace {

[[noreturn]] void throwNoBackwardDecoding() {
    throw CMethodNotImplementedError(String());
}

unsigned char* allocateTerminated(const ICharEncoding* encoding, int byteLength) {
    int terminator = encoding->getEncodedSize(0);
    unsigned char* buffer = new unsigned char[byteLength + terminator];
    encoding->encodeChar(0, buffer, byteLength + terminator, byteLength);
    return buffer;
}

} // namespace

CString::CString(const void* data, int byteLength, int charCount, bool terminated,
                 ICharEncoding* encoding, int mode) {
    setUp(data, byteLength, charCount, terminated, encoding, mode);
}

CString::CString(const CString& other) : IString(), CObject() {
    setUp(other.m_data, other.m_byteLength, other.m_charCount, true, other.m_encoding.get(), kCopy);
}

CString::CString(const char* text, int length, int mode) {
    setUp(text, length, length, length == -1, getGlobalInstance<CLatin1CharEncoding>().get(), mode);
}

CString::CString(const wchar_t* text, int length, int mode) {
    setUp(text, length == -1 ? -1 : 2 * length, -1, length == -1,
          getGlobalInstance<CUTF16CharEncoding>().get(), mode);
}

namespace {

// Any target through its own operations.
struct GeneralEncoder {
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
    explicit ChunkDecoder(const IString& source)
        : m_data(static_cast<const unsigned char*>(source.getData())),
          m_byteLength(source.getByteLength()), m_encoding(source.getEncoding()),
          m_total(source.getLength()) {}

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
            if (count == 0)
                return;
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
    source.forEach([&](uint32_t codePoint) {
        int size = encoder.size(codePoint);
        if (size > 0) {
            measured += size;
            ++counted;
        }
    });
    unsigned char* buffer = allocateTerminated(target, measured);
    int position = 0;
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
    TranscodedSize (*convert)(const unsigned char*, int32_t, int32_t, unsigned char*) = nullptr;
    int32_t (*bound)(const unsigned char*, int32_t) = nullptr;
    P<ICharEncoding> from = source.getEncoding();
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
    const int32_t maxChars = source.getLength();
    // Well-formed text, read to its end, fills the bound exactly: one
    // counting pass, one allocation, one converting pass.
    const int32_t atMost = bound(data, byteLength);
    unsigned char* buffer = allocateTerminated(target, atMost);
    TranscodedSize size = convert(data, byteLength, maxChars, buffer);
    if (size.bytes != atMost) {
        // Something was skipped or the count ended early: measure exactly, so
        // that the text keeps no larger buffer than it needs.
        delete[] buffer;
        size = convert(data, byteLength, maxChars, nullptr);
        buffer = allocateTerminated(target, size.bytes);
        convert(data, byteLength, maxChars, buffer);
    }
    total = size.bytes;
    characters = size.characters;
    return buffer;
}

} // namespace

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

CString::~CString() {
    if (m_ownsBuffer && m_data)
        delete[] const_cast<unsigned char*>(m_data);
}

void CString::setUp(const void* data, int byteLength, int charCount, bool terminated,
                    ICharEncoding* encoding, int mode) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (byteLength == -1)
        byteLength = encoding->getTerminatedLength(bytes);
    if (mode != kAdopt && mode != kBorrow) {
        unsigned char* buffer = allocateTerminated(encoding, byteLength);
        if (byteLength > 0)
            std::memcpy(buffer, bytes, byteLength);
        m_data = buffer;
        m_terminated = true;
        m_ownsBuffer = true;
    } else {
        m_data = bytes;
        m_terminated = terminated;
        m_ownsBuffer = mode == kAdopt;
    }
    m_byteLength = byteLength;
    m_encoding = encoding;
    m_charCount = charCount == -1 ? encoding->countChars(m_data, byteLength, 0) : charCount;
}

// --- positions and character access

StringPosition CString::getPosition(int index) const {
    if (index == -1)
        return StringPosition::end();
    return StringPosition{index, m_encoding->getCharOffset(m_data, m_byteLength, index)};
}

StringPosition CString::movePosition(StringPosition position, int delta) const {
    int target = position.charIndex + delta;
    if (delta < 0)
        return getPosition(target);
    if (delta == 0)
        return position;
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
    if (position.charIndex == 0)
        return 0;
    if (!m_encoding->canDecodeBackwards())
        throwNoBackwardDecoding();
    uint32_t codePoint = 0;
    int start = m_encoding->decodePreviousChar(codePoint, m_data, m_byteLength, position.byteOffset);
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
    while (reader.next(c))
        h = ((h & 0x0FFFFFFF) << 3) ^ (((h >> 2) ^ c) & 0x7FFFFFFF);
    return static_cast<int>(h);
}

// --- comparison

namespace {

template <bool kIgnoreCase>
bool sameChar(uint32_t a, uint32_t b) {
    return a == b || (kIgnoreCase && CCharacterTables::toLower(a) == CCharacterTables::toLower(b));
}

bool sameChar(uint32_t a, uint32_t b, bool caseSensitive) {
    return caseSensitive ? sameChar<false>(a, b) : sameChar<true>(a, b);
}

// Raw code points first; the case map is looked up only where they differ.
template <bool kIgnoreCase>
int compareReaders(CCharReader& self, CCharReader& other, int maxLength, bool prefixOnly) {
    uint32_t mine;
    uint32_t theirs;
    for (int i = 0;; ++i) {
        if (maxLength != -1 && i >= maxLength)
            return 0;
        if (!other.next(theirs)) {
            if (prefixOnly)
                return 0;
            return self.next(mine) ? 1 : 0;
        }
        if (!self.next(mine))
            return -1;
        if (mine != theirs) {
            if (kIgnoreCase) {
                mine = CCharacterTables::toLower(mine);
                theirs = CCharacterTables::toLower(theirs);
                if (mine == theirs)
                    continue;
            }
            return mine < theirs ? -1 : 1;
        }
    }
}

} // namespace

StringPosition CString::readStart(StringPosition start) const {
    // The end marker, and positions outside the text, leave nothing to read.
    if (start.isEnd() || start.byteOffset < 0 || start.byteOffset > m_byteLength ||
        start.charIndex > m_charCount)
        return StringPosition{m_charCount, m_byteLength};
    return start;
}

int CString::compareWith(CCharReader& other, StringPosition start, int maxLength,
                         bool prefixOnly) const {
    CCharReader self(*this, readStart(start));
    return compareReaders<false>(self, other, maxLength, prefixOnly);
}

int CString::compareWithIgnoreCase(CCharReader& other, StringPosition start, int maxLength,
                                   bool prefixOnly) const {
    CCharReader self(*this, readStart(start));
    return compareReaders<true>(self, other, maxLength, prefixOnly);
}

int CString::compareWith(CCharReader& other, StringPosition start, int maxLength,
                         bool prefixOnly, bool caseSensitive) const {
    return caseSensitive ? compareWith(other, start, maxLength, prefixOnly)
                         : compareWithIgnoreCase(other, start, maxLength, prefixOnly);
}

bool CString::equalsWith(CCharReader& other, StringPosition start, int maxLength,
                         bool caseSensitive) const {
    // A text known to be longer than what is left cannot be equal.
    if (maxLength == -1 && other.getKnownTotal() != -1) {
        int left = m_charCount - readStart(start).charIndex;
        if (other.getKnownTotal() > left)
            return false;
    }
    return compareWith(other, start, maxLength, false, caseSensitive) == 0;
}

bool CString::endsWithText(CCharReader& other, bool caseSensitive) const {
    int n = other.getTotal();
    if (n > m_charCount)
        return false;
    return compareWith(other, getPosition(m_charCount - n), n, false, caseSensitive) == 0;
}

int32_t CString::compare(const IBase* other) const {
    IString* text = cast<IString>(other);
    if (text) {
        P<IString> keep(text);
        return compare(*text, 0, -1);
    }
    if (!other)
        return 1;
    return typeid(*this).before(typeid(*other)) ? -1 : 1;
}

int CString::compare(const wchar_t* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return compareWith(reader, start, maxLength, false);
}

int CString::compare(const wchar_t* other, int start, int maxLength) const {
    return compare(other, getPosition(start), maxLength);
}

int CString::compare(const char* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return compareWith(reader, start, maxLength, false);
}

int CString::compare(const char* other, int start, int maxLength) const {
    return compare(other, getPosition(start), maxLength);
}

int CString::compare(const IString& other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return compareWith(reader, start, maxLength, false);
}

int CString::compare(const IString& other, int start, int maxLength) const {
    return compare(other, getPosition(start), maxLength);
}

int CString::compareIgnoreCase(const wchar_t* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return compareWithIgnoreCase(reader, start, maxLength, false);
}

int CString::compareIgnoreCase(const wchar_t* other, int start, int maxLength) const {
    return compareIgnoreCase(other, getPosition(start), maxLength);
}

int CString::compareIgnoreCase(const char* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return compareWithIgnoreCase(reader, start, maxLength, false);
}

int CString::compareIgnoreCase(const char* other, int start, int maxLength) const {
    return compareIgnoreCase(other, getPosition(start), maxLength);
}

int CString::compareIgnoreCase(const IString& other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return compareWithIgnoreCase(reader, start, maxLength, false);
}

int CString::compareIgnoreCase(const IString& other, int start, int maxLength) const {
    return compareIgnoreCase(other, getPosition(start), maxLength);
}

bool CString::equals(const wchar_t* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength, true);
}

bool CString::equals(const wchar_t* other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equals(const char* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength, true);
}

bool CString::equals(const char* other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equals(const IString& other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength, true);
}

bool CString::equals(const IString& other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equalsIgnoreCase(const wchar_t* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength, false);
}

bool CString::equalsIgnoreCase(const wchar_t* other, int start, int maxLength) const {
    return equalsIgnoreCase(other, getPosition(start), maxLength);
}

bool CString::equalsIgnoreCase(const char* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength, false);
}

bool CString::equalsIgnoreCase(const char* other, int start, int maxLength) const {
    return equalsIgnoreCase(other, getPosition(start), maxLength);
}

bool CString::equalsIgnoreCase(const IString& other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength, false);
}

bool CString::equalsIgnoreCase(const IString& other, int start, int maxLength) const {
    return equalsIgnoreCase(other, getPosition(start), maxLength);
}

bool CString::startsWith(const wchar_t* other, StringPosition start) const {
    CCharReader reader(other);
    return compareWith(reader, start, -1, true) == 0;
}

bool CString::startsWith(const wchar_t* other, int start) const {
    return startsWith(other, getPosition(start));
}

bool CString::startsWith(const char* other, StringPosition start) const {
    CCharReader reader(other);
    return compareWith(reader, start, -1, true) == 0;
}

bool CString::startsWith(const char* other, int start) const {
    return startsWith(other, getPosition(start));
}

bool CString::startsWith(const IString& other, StringPosition start) const {
    CCharReader reader(other);
    return compareWith(reader, start, -1, true) == 0;
}

bool CString::startsWith(const IString& other, int start) const {
    return startsWith(other, getPosition(start));
}

bool CString::startsWithIgnoreCase(const wchar_t* other, StringPosition start) const {
    CCharReader reader(other);
    return compareWithIgnoreCase(reader, start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const wchar_t* other, int start) const {
    return startsWithIgnoreCase(other, getPosition(start));
}

bool CString::startsWithIgnoreCase(const char* other, StringPosition start) const {
    CCharReader reader(other);
    return compareWithIgnoreCase(reader, start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const char* other, int start) const {
    return startsWithIgnoreCase(other, getPosition(start));
}

bool CString::startsWithIgnoreCase(const IString& other, StringPosition start) const {
    CCharReader reader(other);
    return compareWithIgnoreCase(reader, start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const IString& other, int start) const {
    return startsWithIgnoreCase(other, getPosition(start));
}

bool CString::endsWith(const wchar_t* other) const {
    CCharReader reader(other);
    return endsWithText(reader, true);
}

bool CString::endsWith(const char* other) const {
    CCharReader reader(other);
    return endsWithText(reader, true);
}

bool CString::endsWith(const IString& other) const {
    CCharReader reader(other);
    return endsWithText(reader, true);
}

bool CString::endsWithIgnoreCase(const wchar_t* other) const {
    CCharReader reader(other);
    return endsWithText(reader, false);
}

bool CString::endsWithIgnoreCase(const char* other) const {
    CCharReader reader(other);
    return endsWithText(reader, false);
}

bool CString::endsWithIgnoreCase(const IString& other) const {
    CCharReader reader(other);
    return endsWithText(reader, false);
}

// --- collation: the C runtime's, over terminated wide copies

namespace {

const wchar_t* wideData(const String& wide) {
    return static_cast<const wchar_t*>(wide->getData());
}

String handle(const IString& string) {
    return String(const_cast<IString*>(&string));
}

} // namespace

int CString::collate(const wchar_t* other) const {
    String mine = String::toWChar(handle(*this));
    return std::wcscoll(wideData(mine), other);
}

int CString::collate(const char* other) const {
    // Unlike the other `const char*` arguments, code-page text.
    return collate(*String(other));
}

int CString::collate(const IString& other) const {
    String mine = String::toWChar(handle(*this));
    String theirs = String::toWChar(handle(other));
    return std::wcscoll(wideData(mine), wideData(theirs));
}

int CString::collateIgnoreCase(const wchar_t* other) const {
    return collateIgnoreCase(*String(other));
}

int CString::collateIgnoreCase(const char* other) const {
    return collateIgnoreCase(*String(other));
}

int CString::collateIgnoreCase(const IString& other) const {
    String mine(toLowerCase());
    String theirs(other.toLowerCase());
    return mine->collate(*theirs);
}

// --- searching

namespace {

CCharReader readerOf(const wchar_t* text) { return CCharReader(text); }
CCharReader readerOf(const char* text) { return CCharReader(text); }
CCharReader readerOf(const String& text) { return CCharReader(*text); }

// The next occurrence of needle, whose first character has been read, from
// the current place of self on. Candidates whose first character does not
// match are passed over without touching the needle again.
template <bool kIgnoreCase>
StringPosition findFirst(CCharReader& self, CCharReader& needle, uint32_t first) {
    const uint32_t firstKey = kIgnoreCase ? CCharacterTables::toLower(first) : first;
    uint32_t c;
    while (self.next(c)) {
        if (c != first && (!kIgnoreCase || CCharacterTables::toLower(c) != firstKey))
            continue;
        StringPosition candidate = self.getPosition();
        bool matched = true;
        uint32_t wanted;
        while (needle.next(wanted)) {
            uint32_t have;
            // The text ran out inside a partial match: no later candidate fits either.
            if (!self.next(have))
                return StringPosition::end();
            if (!sameChar<kIgnoreCase>(have, wanted)) {
                matched = false;
                break;
            }
        }
        if (matched)
            return candidate;
        needle.rewind();
        needle.next(wanted);
        self.seek(candidate);
        self.next(c);
    }
    return StringPosition::end();
}

template <bool kIgnoreCase>
StringPosition findChar(CCharReader& self, uint32_t codePoint) {
    const uint32_t key = kIgnoreCase ? CCharacterTables::toLower(codePoint) : codePoint;
    uint32_t c;
    while (self.next(c)) {
        if (c == codePoint || (kIgnoreCase && CCharacterTables::toLower(c) == key))
            return self.getPosition();
    }
    return StringPosition::end();
}

// Index in characters of the first list character that matches c, else -1.
int listIndexOf(CCharReader& characters, uint32_t c, bool caseSensitive) {
    characters.rewind();
    uint32_t candidate;
    for (int i = 0; characters.next(candidate); ++i) {
        if (sameChar(c, candidate, caseSensitive))
            return i;
    }
    return -1;
}

void setWhich(int* which, int value) {
    if (which)
        *which = value;
}

} // namespace

namespace {

// Reads one character forwards as the encoding's decodeChars does: what
// starts no character is skipped, and belongs to the character after it.
struct UTF16Forward {
    static bool next(uint32_t& codePoint, const unsigned char* data, int32_t length,
                     int32_t& position) {
        while (length - position >= 2) {
            const uint32_t unit = utf16UnitAt(data, position);
            if (!isSurrogate(unit)) {
                codePoint = unit;
                position += 2;
                return true;
            }
            if (isHighSurrogate(unit) && length - position >= 4) {
                const uint32_t low = utf16UnitAt(data, position + 2);
                if (isLowSurrogate(low)) {
                    codePoint = combineSurrogates(unit, low);
                    position += 4;
                    return true;
                }
            }
            position += 2;
        }
        return false;
    }
};

struct UTF8Forward {
    static bool next(uint32_t& codePoint, const unsigned char* data, int32_t length,
                     int32_t& position) {
        while (position < length) {
            const unsigned char lead = data[position];
            if (lead < 0x80) {
                codePoint = lead;
                ++position;
                return true;
            }
            if (lead >= 0xC2 && lead < 0xE0 && length - position >= 2 &&
                isUTF8Continuation(data[position + 1])) {
                codePoint = (lead & 0x1Fu) << 6 | (data[position + 1] & 0x3Fu);
                position += 2;
                return true;
            }
            const int32_t after = utf8DecodeChar(codePoint, data, length, position);
            if (after != -1) {
                position = after;
                return true;
            }
            ++position;
        }
        return false;
    }
};

template <bool kIgnoreCase>
uint32_t keyOf(const CCharacterTables& tables, uint32_t codePoint) {
    return kIgnoreCase ? tables.lower(codePoint) : codePoint;
}

// The search of findFirst over raw text: a plain scan for the first
// character's key, then the rest of the needle from there.
template <class Forward, bool kIgnoreCase>
StringPosition scanFor(const unsigned char* data, int32_t length, StringPosition from,
                       int32_t total, const uint32_t* keys, int32_t count) {
    const CCharacterTables& tables = CCharacterTables::global();
    const uint32_t first = keys[0];
    int32_t position = from.byteOffset;
    for (int32_t index = from.charIndex; index < total; ++index) {
        const int32_t start = position;
        uint32_t c;
        if (!Forward::next(c, data, length, position))
            break;
        if (keyOf<kIgnoreCase>(tables, c) != first)
            continue;
        int32_t at = position;
        int32_t k = 1;
        for (; k < count; ++k) {
            uint32_t have;
            // The text ran out inside a partial match: no later candidate fits either.
            if (index + k >= total || !Forward::next(have, data, length, at))
                return StringPosition::end();
            if (keyOf<kIgnoreCase>(tables, have) != keys[k])
                break;
        }
        if (k == count)
            return StringPosition{index, start};
    }
    return StringPosition::end();
}

} // namespace

bool CString::findDirectly(const unsigned char* data, int32_t length, const ICharEncoding* encoding,
                           StringPosition from, int32_t total, CCharReader& needle, uint32_t first,
                           bool caseSensitive, StringPosition& found) {
    // Only the exact classes: a derived encoding may decode differently.
    const std::type_info& kind = typeid(*encoding);
    const bool utf16 = kind == typeid(CUTF16CharEncoding);
    if (!utf16 && kind != typeid(CUTF8CharEncoding))
        return false;
    constexpr int32_t kMaxNeedle = 64;
    uint32_t keys[kMaxNeedle];
    int32_t count = 0;
    uint32_t c = first;
    do {
        if (count == kMaxNeedle) {
            // Left as the general search expects it: the first character read.
            needle.rewind();
            needle.next(c);
            return false;
        }
        keys[count++] = caseSensitive ? c : CCharacterTables::toLower(c);
    } while (needle.next(c));
    if (utf16)
        found = caseSensitive ? scanFor<UTF16Forward, false>(data, length, from, total, keys, count)
                              : scanFor<UTF16Forward, true>(data, length, from, total, keys, count);
    else
        found = caseSensitive ? scanFor<UTF8Forward, false>(data, length, from, total, keys, count)
                              : scanFor<UTF8Forward, true>(data, length, from, total, keys, count);
    return true;
}

bool CString::isReadable(StringPosition from) const {
    return !from.isEnd() && from.byteOffset >= 0 && from.byteOffset < m_byteLength &&
           from.charIndex >= 0 && from.charIndex < m_charCount;
}

StringPosition CString::find(CCharReader& needle, StringPosition from, bool caseSensitive) const {
    needle.rewind();
    int left = from.isEnd() ? 0 : m_charCount - from.charIndex;
    int known = needle.getKnownTotal();
    if (known != -1 && known > left)
        return StringPosition::end();
    uint32_t first;
    if (!needle.next(first))
        return from;
    if (!isReadable(from))
        return StringPosition::end();
    StringPosition found;
    if (findDirectly(m_data, m_byteLength, m_encoding.get(), from, m_charCount, needle, first,
                     caseSensitive, found))
        return found;
    CCharReader self(*this, from, m_charCount);
    return caseSensitive ? findFirst<false>(self, needle, first)
                         : findFirst<true>(self, needle, first);
}

StringPosition CString::findCodePoint(uint32_t codePoint, StringPosition from,
                                      bool caseSensitive) const {
    if (!isReadable(from))
        return StringPosition::end();
    CCharReader self(*this, from, m_charCount);
    return caseSensitive ? findChar<false>(self, codePoint) : findChar<true>(self, codePoint);
}

template <class T>
StringPosition CString::findAny(TStringList<T>& texts, StringPosition from, int* which,
                                bool caseSensitive, bool skipEmpty, int* length) const {
    int count = texts.measure();
    StringPosition best = StringPosition::end();
    int bestIndex = -1;
    int bestLength = 0;
    for (int i = 0; i < count; ++i) {
        CCharReader item = readerOf(texts.texts[i]);
        int itemLength = item.getTotal();
        if (skipEmpty && itemLength == 0)
            continue;
        StringPosition found = find(item, from, caseSensitive);
        if (found.isEnd())
            continue;
        if (bestIndex == -1 || found.charIndex < best.charIndex) {
            best = found;
            bestIndex = i;
            bestLength = itemLength;
        }
    }
    setWhich(which, bestIndex);
    if (length)
        *length = bestLength;
    return best;
}

StringPosition CString::findAnyChar(CCharReader& characters, StringPosition from, int* which,
                                    bool caseSensitive) const {
    setWhich(which, -1);
    if (!isReadable(from))
        return StringPosition::end();
    CCharReader self(*this, from, m_charCount);
    uint32_t c;
    while (self.next(c)) {
        int index = listIndexOf(characters, c, caseSensitive);
        if (index != -1) {
            setWhich(which, index);
            return self.getPosition();
        }
    }
    return StringPosition::end();
}

StringPosition CString::findLast(CCharReader& needle, StringPosition from,
                                 bool caseSensitive) const {
    needle.rewind();
    int m = needle.getTotal();
    int limit = m_charCount - m;
    if (!from.isEnd() && from.charIndex < limit)
        limit = from.charIndex;
    if (limit < 0)
        return StringPosition::end();
    if (limit == m_charCount)
        return StringPosition{m_charCount, m_byteLength};
    if (m == 0)
        return getPosition(limit);
    // Forward searches from the start, each one character after the previous
    // occurrence, so that overlapping occurrences count.
    StringPosition last = StringPosition::end();
    StringPosition start{0, 0};
    for (;;) {
        StringPosition found = find(needle, start, caseSensitive);
        if (found.isEnd() || found.charIndex > limit)
            return last;
        last = found;
        if (found.charIndex == limit)
            return found;
        start = movePosition(last, 1);
    }
}

template <class Accepts>
StringPosition CString::findLastMatching(StringPosition from, int* which,
                                         const Accepts& accepts) const {
    setWhich(which, -1);
    if (!from.isEnd() && from.charIndex < 0)
        return StringPosition::end();
    CCharReader self(*this);
    uint32_t c;
    if (m_encoding->canDecodeBackwards()) {
        // Reading backwards from behind from: the first character read is the one at from.
        StringPosition start = from.isEnd() || from.charIndex >= m_charCount
                                   ? StringPosition::end()
                                   : movePosition(from, 1);
        self.setForward(false);
        self.seek(start);
        while (self.next(c)) {
            int index = accepts(c);
            if (index != -1) {
                setWhich(which, index);
                return self.getPosition();
            }
        }
        return StringPosition::end();
    }
    // The code page decodes forwards only: remember the last match up to from.
    StringPosition last = StringPosition::end();
    while (self.next(c)) {
        StringPosition at = self.getPosition();
        if (!from.isEnd() && at.charIndex > from.charIndex)
            break;
        int index = accepts(c);
        if (index != -1) {
            last = at;
            setWhich(which, index);
        }
    }
    return last;
}

StringPosition CString::findLastCodePoint(uint32_t codePoint, StringPosition from,
                                          bool caseSensitive) const {
    const uint32_t key = caseSensitive ? codePoint : CCharacterTables::toLower(codePoint);
    return findLastMatching(from, nullptr, [&](uint32_t c) {
        return c == codePoint || (!caseSensitive && CCharacterTables::toLower(c) == key) ? 0 : -1;
    });
}

template <class T>
StringPosition CString::findLastAny(TStringList<T>& texts, StringPosition from, int* which,
                                    bool caseSensitive) const {
    int count = texts.measure();
    StringPosition best = StringPosition::end();
    int bestIndex = -1;
    for (int i = 0; i < count; ++i) {
        CCharReader item = readerOf(texts.texts[i]);
        StringPosition found = findLast(item, from, caseSensitive);
        if (found.isEnd())
            continue;
        if (bestIndex == -1 || found.charIndex > best.charIndex) {
            best = found;
            bestIndex = i;
        }
    }
    setWhich(which, bestIndex);
    return best;
}

StringPosition CString::findLastAnyChar(CCharReader& characters, StringPosition from, int* which,
                                        bool caseSensitive) const {
    return findLastMatching(from, which, [&](uint32_t c) {
        return listIndexOf(characters, c, caseSensitive);
    });
}

StringPosition CString::indexOf(uint32_t codePoint, StringPosition from) const {
    return findCodePoint(codePoint, from, true);
}

StringPosition CString::indexOf(uint32_t codePoint, int from) const {
    return indexOf(codePoint, getPosition(from));
}

StringPosition CString::indexOf(const wchar_t* text, StringPosition from) const {
    CCharReader needle(text);
    return find(needle, from, true);
}

StringPosition CString::indexOf(const wchar_t* text, int from) const {
    return indexOf(text, getPosition(from));
}

StringPosition CString::indexOf(const char* text, StringPosition from) const {
    CCharReader needle(text);
    return find(needle, from, true);
}

StringPosition CString::indexOf(const char* text, int from) const {
    return indexOf(text, getPosition(from));
}

StringPosition CString::indexOf(const IString& text, StringPosition from) const {
    CCharReader needle(text);
    return find(needle, from, true);
}

StringPosition CString::indexOf(const IString& text, int from) const {
    return indexOf(text, getPosition(from));
}

StringPosition CString::indexOfIgnoreCase(uint32_t codePoint, StringPosition from) const {
    return findCodePoint(codePoint, from, false);
}

StringPosition CString::indexOfIgnoreCase(uint32_t codePoint, int from) const {
    return indexOfIgnoreCase(codePoint, getPosition(from));
}

StringPosition CString::indexOfIgnoreCase(const wchar_t* text, StringPosition from) const {
    CCharReader needle(text);
    return find(needle, from, false);
}

StringPosition CString::indexOfIgnoreCase(const wchar_t* text, int from) const {
    return indexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::indexOfIgnoreCase(const char* text, StringPosition from) const {
    CCharReader needle(text);
    return find(needle, from, false);
}

StringPosition CString::indexOfIgnoreCase(const char* text, int from) const {
    return indexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::indexOfIgnoreCase(const IString& text, StringPosition from) const {
    CCharReader needle(text);
    return find(needle, from, false);
}

StringPosition CString::indexOfIgnoreCase(const IString& text, int from) const {
    return indexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::indexOfAny(TStringList<const wchar_t*>& texts, StringPosition from, int* which) const {
    return findAny(texts, from, which, true);
}

StringPosition CString::indexOfAny(TStringList<const wchar_t*>& texts, int from, int* which) const {
    return indexOfAny(texts, getPosition(from), which);
}

StringPosition CString::indexOfAny(TStringList<const char*>& texts, StringPosition from, int* which) const {
    return findAny(texts, from, which, true);
}

StringPosition CString::indexOfAny(TStringList<const char*>& texts, int from, int* which) const {
    return indexOfAny(texts, getPosition(from), which);
}

StringPosition CString::indexOfAny(TStringList<String>& texts, StringPosition from, int* which) const {
    return findAny(texts, from, which, true);
}

StringPosition CString::indexOfAny(TStringList<String>& texts, int from, int* which) const {
    return indexOfAny(texts, getPosition(from), which);
}

StringPosition CString::indexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findAnyChar(reader, from, which, true);
}

StringPosition CString::indexOfAnyChar(TCharList<wchar_t>& characters, int from, int* which) const {
    return indexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findAnyChar(reader, from, which, true);
}

StringPosition CString::indexOfAnyChar(TCharList<char>& characters, int from, int* which) const {
    return indexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findAnyChar(reader, from, which, true);
}

StringPosition CString::indexOfAnyChar(TCharList<unsigned int>& characters, int from, int* which) const {
    return indexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, StringPosition from, int* which) const {
    return findAny(texts, from, which, false);
}

StringPosition CString::indexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, int from, int* which) const {
    return indexOfAnyIgnoreCase(texts, getPosition(from), which);
}

StringPosition CString::indexOfAnyIgnoreCase(TStringList<const char*>& texts, StringPosition from, int* which) const {
    return findAny(texts, from, which, false);
}

StringPosition CString::indexOfAnyIgnoreCase(TStringList<const char*>& texts, int from, int* which) const {
    return indexOfAnyIgnoreCase(texts, getPosition(from), which);
}

StringPosition CString::indexOfAnyIgnoreCase(TStringList<String>& texts, StringPosition from, int* which) const {
    return findAny(texts, from, which, false);
}

StringPosition CString::indexOfAnyIgnoreCase(TStringList<String>& texts, int from, int* which) const {
    return indexOfAnyIgnoreCase(texts, getPosition(from), which);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findAnyChar(reader, from, which, false);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from, int* which) const {
    return indexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findAnyChar(reader, from, which, false);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<char>& characters, int from, int* which) const {
    return indexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findAnyChar(reader, from, which, false);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, int from, int* which) const {
    return indexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAny(TStringList<const wchar_t*>& texts, StringPosition from, int* which) const {
    return findLastAny(texts, from, which, true);
}

StringPosition CString::lastIndexOfAny(TStringList<const wchar_t*>& texts, int from, int* which) const {
    return lastIndexOfAny(texts, getPosition(from), which);
}

StringPosition CString::lastIndexOfAny(TStringList<const char*>& texts, StringPosition from, int* which) const {
    return findLastAny(texts, from, which, true);
}

StringPosition CString::lastIndexOfAny(TStringList<const char*>& texts, int from, int* which) const {
    return lastIndexOfAny(texts, getPosition(from), which);
}

StringPosition CString::lastIndexOfAny(TStringList<String>& texts, StringPosition from, int* which) const {
    return findLastAny(texts, from, which, true);
}

StringPosition CString::lastIndexOfAny(TStringList<String>& texts, int from, int* which) const {
    return lastIndexOfAny(texts, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findLastAnyChar(reader, from, which, true);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<wchar_t>& characters, int from, int* which) const {
    return lastIndexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findLastAnyChar(reader, from, which, true);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<char>& characters, int from, int* which) const {
    return lastIndexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findLastAnyChar(reader, from, which, true);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<unsigned int>& characters, int from, int* which) const {
    return lastIndexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, StringPosition from, int* which) const {
    return findLastAny(texts, from, which, false);
}

StringPosition CString::lastIndexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, int from, int* which) const {
    return lastIndexOfAnyIgnoreCase(texts, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyIgnoreCase(TStringList<const char*>& texts, StringPosition from, int* which) const {
    return findLastAny(texts, from, which, false);
}

StringPosition CString::lastIndexOfAnyIgnoreCase(TStringList<const char*>& texts, int from, int* which) const {
    return lastIndexOfAnyIgnoreCase(texts, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyIgnoreCase(TStringList<String>& texts, StringPosition from, int* which) const {
    return findLastAny(texts, from, which, false);
}

StringPosition CString::lastIndexOfAnyIgnoreCase(TStringList<String>& texts, int from, int* which) const {
    return lastIndexOfAnyIgnoreCase(texts, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findLastAnyChar(reader, from, which, false);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from, int* which) const {
    return lastIndexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findLastAnyChar(reader, from, which, false);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, int from, int* which) const {
    return lastIndexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    CCharReader reader(characters);
    return findLastAnyChar(reader, from, which, false);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, int from, int* which) const {
    return lastIndexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOf(const wchar_t* text, StringPosition from) const {
    CCharReader needle(text);
    return findLast(needle, from, true);
}

StringPosition CString::lastIndexOf(const wchar_t* text, int from) const {
    return lastIndexOf(text, getPosition(from));
}

StringPosition CString::lastIndexOf(const char* text, StringPosition from) const {
    CCharReader needle(text);
    return findLast(needle, from, true);
}

StringPosition CString::lastIndexOf(const char* text, int from) const {
    return lastIndexOf(text, getPosition(from));
}

StringPosition CString::lastIndexOf(const IString& text, StringPosition from) const {
    CCharReader needle(text);
    return findLast(needle, from, true);
}

StringPosition CString::lastIndexOf(const IString& text, int from) const {
    return lastIndexOf(text, getPosition(from));
}

StringPosition CString::lastIndexOf(uint32_t codePoint, StringPosition from) const {
    return findLastCodePoint(codePoint, from, true);
}

StringPosition CString::lastIndexOf(uint32_t codePoint, int from) const {
    return lastIndexOf(codePoint, getPosition(from));
}

StringPosition CString::lastIndexOfIgnoreCase(const wchar_t* text, StringPosition from) const {
    CCharReader needle(text);
    return findLast(needle, from, false);
}

StringPosition CString::lastIndexOfIgnoreCase(const wchar_t* text, int from) const {
    return lastIndexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::lastIndexOfIgnoreCase(const char* text, StringPosition from) const {
    CCharReader needle(text);
    return findLast(needle, from, false);
}

StringPosition CString::lastIndexOfIgnoreCase(const char* text, int from) const {
    return lastIndexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::lastIndexOfIgnoreCase(const IString& text, StringPosition from) const {
    CCharReader needle(text);
    return findLast(needle, from, false);
}

StringPosition CString::lastIndexOfIgnoreCase(const IString& text, int from) const {
    return lastIndexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::lastIndexOfIgnoreCase(uint32_t codePoint, StringPosition from) const {
    return findLastCodePoint(codePoint, from, false);
}

StringPosition CString::lastIndexOfIgnoreCase(uint32_t codePoint, int from) const {
    return lastIndexOfIgnoreCase(codePoint, getPosition(from));
}

// --- substrings

P<IString> CString::subString(StringPosition begin, StringPosition end) const {
    StringPosition last{m_charCount, m_byteLength};
    if (end.isEnd() || end.byteOffset < 0 || end.byteOffset > m_byteLength)
        end = last;
    if (begin.isEnd() || begin.byteOffset < 0 || begin.byteOffset > m_byteLength)
        begin = last;
    if (end.byteOffset < begin.byteOffset)
        end = begin;
    int characters = end.charIndex - begin.charIndex;
    return P<IString>::takeOver(new CStringSlice(m_data + begin.byteOffset,
                                                 end.byteOffset - begin.byteOffset,
                                                 characters < 0 ? 0 : characters,
                                                 m_encoding.get(), this));
}

P<IString> CString::subString(int begin, int end) const {
    return subString(getPosition(begin), getPosition(end));
}

// --- building

P<CString> CString::toUTF8CopyFor(uint32_t codePoint, const char* method) const {
    // Not even UTF-8 holds a value above U+10FFFF: switching would not help,
    // and the retry would switch again and again.
    if (getGlobalInstance<CUTF8CharEncoding>()->getEncodedSize(codePoint) == 0)
        throw CInvalidArgError(String("a code point above U+10FFFF cannot be inserted into text"),
                               String(method), this);
    return toUTF8Copy();
}

P<IString> CString::replaceRangeWith(StringPosition at, int count, CCharReader& text) const {
    if (at.isEnd())
        at = StringPosition{m_charCount, m_byteLength};
    if (count == -1)
        count = m_charCount - at.charIndex;

    int insertedBytes = 0;
    int insertedChars = 0;
    uint32_t codePoint;
    text.rewind();
    while (text.next(codePoint)) {
        int size = m_encoding->getEncodedSize(codePoint);
        if (size == 0) {
            P<CString> copy = toUTF8CopyFor(codePoint, "replaceRange");
            return copy->replaceRangeWith(copy->getPosition(at.charIndex), count, text);
        }
        insertedBytes += size;
        ++insertedChars;
    }

    StringPosition end = movePosition(at, count);
    if (end.byteOffset < 0)
        end = StringPosition{m_charCount, m_byteLength};
    int byteLength = at.byteOffset + insertedBytes + (m_byteLength - end.byteOffset);
    int charCount = at.charIndex + insertedChars + (m_charCount - end.charIndex);

    unsigned char* buffer = allocateTerminated(m_encoding.get(), byteLength);
    if (at.byteOffset > 0)
        std::memcpy(buffer, m_data, at.byteOffset);
    int out = at.byteOffset;
    text.rewind();
    while (text.next(codePoint))
        out = m_encoding->encodeChar(codePoint, buffer, byteLength, out);
    if (m_byteLength > end.byteOffset)
        std::memcpy(buffer + out, m_data + end.byteOffset, m_byteLength - end.byteOffset);
    return P<IString>::takeOver(
        new CString(buffer, byteLength, charCount, true, m_encoding.get(), kAdopt));
}

P<CString> CString::toUTF8Copy() const {
    return P<CString>::takeOver(new CString(*this, getGlobalInstance<CUTF8CharEncoding>().get()));
}

P<IString> CString::append(const wchar_t* text) const {
    CCharReader reader(text);
    return replaceRangeWith(StringPosition{m_charCount, m_byteLength}, 0, reader);
}

P<IString> CString::append(const char* text) const {
    CCharReader reader(text);
    return replaceRangeWith(StringPosition{m_charCount, m_byteLength}, 0, reader);
}

P<IString> CString::append(const IString& text) const {
    CCharReader reader(text);
    return replaceRangeWith(StringPosition{m_charCount, m_byteLength}, 0, reader);
}

P<IString> CString::prepend(const wchar_t* text) const {
    CCharReader reader(text);
    return replaceRangeWith(StringPosition{0, 0}, 0, reader);
}

P<IString> CString::prepend(const char* text) const {
    CCharReader reader(text);
    return replaceRangeWith(StringPosition{0, 0}, 0, reader);
}

P<IString> CString::prepend(const IString& text) const {
    CCharReader reader(text);
    return replaceRangeWith(StringPosition{0, 0}, 0, reader);
}

P<IString> CString::replaceRange(StringPosition at, int count, const wchar_t* text) const {
    CCharReader reader(text);
    return replaceRangeWith(at, count, reader);
}

P<IString> CString::replaceRange(int at, int count, const wchar_t* text) const {
    return replaceRange(getPosition(at), count, text);
}

P<IString> CString::replaceRange(StringPosition at, int count, const char* text) const {
    CCharReader reader(text);
    return replaceRangeWith(at, count, reader);
}

P<IString> CString::replaceRange(int at, int count, const char* text) const {
    return replaceRange(getPosition(at), count, text);
}

P<IString> CString::replaceRange(StringPosition at, int count, const IString& text) const {
    CCharReader reader(text);
    return replaceRangeWith(at, count, reader);
}

P<IString> CString::replaceRange(int at, int count, const IString& text) const {
    return replaceRange(getPosition(at), count, text);
}

// --- tokens

template <class Finder>
P<IString> CString::nextTokenWith(StringPosition& position, int* which,
                                  const Finder& findSeparator) const {
    if (position.charIndex == -1) {
        setWhich(which, -1);
        return P<IString>();
    }
    StringPosition start = position;
    int length = 0;
    int index = -1;
    StringPosition found = findSeparator(start, length, index);
    position = found;
    setWhich(which, found.isEnd() ? -1 : index);
    P<IString> token = subString(start, found);
    if (!found.isEnd())
        position = movePosition(found, length);
    return token;
}

P<IString> CString::nextTokenAt(StringPosition& position, CCharReader& separator,
                                bool caseSensitive) const {
    separator.rewind();
    const int separatorLength = separator.getTotal();
    return nextTokenWith(position, nullptr, [&](StringPosition from, int& length, int&) {
        length = separatorLength;
        // An empty separator would end an empty token at the same place for
        // ever: it separates nothing, and the rest is one token.
        return separatorLength == 0 ? StringPosition::end() : find(separator, from, caseSensitive);
    });
}

P<IString> CString::nextTokenAt(StringPosition& position, uint32_t separator,
                                bool caseSensitive) const {
    return nextTokenWith(position, nullptr, [&](StringPosition from, int& length, int&) {
        length = 1;
        return findCodePoint(separator, from, caseSensitive);
    });
}

template <class T>
P<IString> CString::nextTokenAtAny(StringPosition& position, TStringList<T>& separators,
                                   int* which, bool caseSensitive) const {
    return nextTokenWith(position, which, [&](StringPosition from, int& length, int& index) {
        return findAny(separators, from, &index, caseSensitive, true, &length);
    });
}

P<IString> CString::nextTokenAtAnyChar(StringPosition& position, CCharReader& separators,
                                       int* which, bool caseSensitive) const {
    return nextTokenWith(position, which, [&](StringPosition from, int& length, int& index) {
        length = 1;
        return findAnyChar(separators, from, &index, caseSensitive);
    });
}

P<IString> CString::nextToken(StringPosition& position, const wchar_t* separator) const {
    CCharReader reader(separator);
    return nextTokenAt(position, reader, true);
}

P<IString> CString::nextToken(StringPosition& position, const char* separator) const {
    CCharReader reader(separator);
    return nextTokenAt(position, reader, true);
}

P<IString> CString::nextToken(StringPosition& position, const IString& separator) const {
    CCharReader reader(separator);
    return nextTokenAt(position, reader, true);
}

P<IString> CString::nextToken(StringPosition& position, uint32_t separator) const {
    return nextTokenAt(position, separator, true);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& position, const wchar_t* separator) const {
    CCharReader reader(separator);
    return nextTokenAt(position, reader, false);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& position, const char* separator) const {
    CCharReader reader(separator);
    return nextTokenAt(position, reader, false);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& position, const IString& separator) const {
    CCharReader reader(separator);
    return nextTokenAt(position, reader, false);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& position, uint32_t separator) const {
    return nextTokenAt(position, separator, false);
}

P<IString> CString::nextTokenAny(StringPosition& position, TStringList<const wchar_t*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, true);
}

P<IString> CString::nextTokenAny(StringPosition& position, TStringList<const char*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, true);
}

P<IString> CString::nextTokenAny(StringPosition& position, TStringList<String>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, true);
}

P<IString> CString::nextTokenAnyChar(StringPosition& position, TCharList<wchar_t>& separators, int* which) const {
    CCharReader reader(separators);
    return nextTokenAtAnyChar(position, reader, which, true);
}

P<IString> CString::nextTokenAnyChar(StringPosition& position, TCharList<char>& separators, int* which) const {
    CCharReader reader(separators);
    return nextTokenAtAnyChar(position, reader, which, true);
}

P<IString> CString::nextTokenAnyChar(StringPosition& position, TCharList<unsigned int>& separators, int* which) const {
    CCharReader reader(separators);
    return nextTokenAtAnyChar(position, reader, which, true);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const wchar_t*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, false);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const char*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, false);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& position, TStringList<String>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, false);
}

P<IString> CString::nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<wchar_t>& separators, int* which) const {
    CCharReader reader(separators);
    return nextTokenAtAnyChar(position, reader, which, false);
}

P<IString> CString::nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<char>& separators, int* which) const {
    CCharReader reader(separators);
    return nextTokenAtAnyChar(position, reader, which, false);
}

P<IString> CString::nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<unsigned int>& separators, int* which) const {
    CCharReader reader(separators);
    return nextTokenAtAnyChar(position, reader, which, false);
}

// --- counting: left to right, resuming behind each occurrence

int CString::countOf(CCharReader& needle, bool caseSensitive) const {
    needle.rewind();
    int m = needle.getTotal();
    // An empty text would be found again and again at one place: it counts nothing.
    if (m == 0)
        return 0;
    int n = 0;
    for (StringPosition found = find(needle, StringPosition{0, 0}, caseSensitive); !found.isEnd();
         found = find(needle, movePosition(found, m), caseSensitive))
        ++n;
    return n;
}

int CString::countCodePoint(uint32_t codePoint, bool caseSensitive) const {
    const uint32_t key = caseSensitive ? codePoint : CCharacterTables::toLower(codePoint);
    CCharReader self(*this);
    int n = 0;
    uint32_t c;
    while (self.next(c)) {
        if (c == codePoint || (!caseSensitive && CCharacterTables::toLower(c) == key))
            ++n;
    }
    return n;
}

template <class T>
int CString::countAnyOf(TStringList<T>& texts, bool caseSensitive) const {
    int n = 0;
    int length = 0;
    // Empty texts of the list are passed over, as count passes over an empty text.
    for (StringPosition found = findAny(texts, StringPosition{0, 0}, nullptr, caseSensitive, true, &length);
         !found.isEnd();
         found = findAny(texts, movePosition(found, length), nullptr, caseSensitive, true, &length))
        ++n;
    return n;
}

int CString::countAnyCharOf(CCharReader& characters, bool caseSensitive) const {
    CCharReader self(*this);
    int n = 0;
    uint32_t c;
    while (self.next(c)) {
        if (listIndexOf(characters, c, caseSensitive) != -1)
            ++n;
    }
    return n;
}

int CString::count(const wchar_t* text) const {
    CCharReader needle(text);
    return countOf(needle, true);
}

int CString::count(const char* text) const {
    CCharReader needle(text);
    return countOf(needle, true);
}

int CString::count(const IString& text) const {
    CCharReader needle(text);
    return countOf(needle, true);
}

int CString::count(uint32_t codePoint) const {
    return countCodePoint(codePoint, true);
}

int CString::countIgnoreCase(const wchar_t* text) const {
    CCharReader needle(text);
    return countOf(needle, false);
}

int CString::countIgnoreCase(const char* text) const {
    CCharReader needle(text);
    return countOf(needle, false);
}

int CString::countIgnoreCase(const IString& text) const {
    CCharReader needle(text);
    return countOf(needle, false);
}

int CString::countIgnoreCase(uint32_t codePoint) const {
    return countCodePoint(codePoint, false);
}

int CString::countAny(TStringList<const wchar_t*>& texts) const {
    return countAnyOf(texts, true);
}

int CString::countAny(TStringList<const char*>& texts) const {
    return countAnyOf(texts, true);
}

int CString::countAny(TStringList<String>& texts) const {
    return countAnyOf(texts, true);
}

int CString::countAnyChar(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return countAnyCharOf(reader, true);
}

int CString::countAnyChar(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return countAnyCharOf(reader, true);
}

int CString::countAnyChar(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return countAnyCharOf(reader, true);
}

int CString::countAnyIgnoreCase(TStringList<const wchar_t*>& texts) const {
    return countAnyOf(texts, false);
}

int CString::countAnyIgnoreCase(TStringList<const char*>& texts) const {
    return countAnyOf(texts, false);
}

int CString::countAnyIgnoreCase(TStringList<String>& texts) const {
    return countAnyOf(texts, false);
}

int CString::countAnyCharIgnoreCase(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return countAnyCharOf(reader, false);
}

int CString::countAnyCharIgnoreCase(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return countAnyCharOf(reader, false);
}

int CString::countAnyCharIgnoreCase(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return countAnyCharOf(reader, false);
}

// --- trimming

namespace {

const char kNoText[1] = {0};

} // namespace

P<IString> CString::trimWith(CCharReader& characters, bool start, bool end,
                             bool caseSensitive) const {
    // Nothing left: an empty Latin-1 string over static text, whatever this encoding.
    auto nothingLeft = [] {
        return P<IString>::takeOver(new CString(kNoText, 0, 0, false,
                                                getGlobalInstance<CLatin1CharEncoding>().get(),
                                                kBorrow));
    };
    StringPosition begin{0, 0};
    StringPosition finish = StringPosition::end();
    uint32_t codePoint;
    if (start) {
        CCharReader reader(*this);
        bool found = false;
        while (reader.next(codePoint)) {
            if (listIndexOf(characters, codePoint, caseSensitive) == -1) {
                begin = reader.getPosition();
                found = true;
                break;
            }
        }
        if (!found)
            return nothingLeft();
    }
    if (end) {
        CCharReader reader(*this);
        StringPosition last = StringPosition::end();
        if (m_encoding->canDecodeBackwards()) {
            reader.setForward(false);
            reader.seek(StringPosition::end());
            while (reader.next(codePoint)) {
                if (listIndexOf(characters, codePoint, caseSensitive) == -1) {
                    last = reader.getPosition();
                    break;
                }
            }
        } else {
            while (reader.next(codePoint)) {
                if (listIndexOf(characters, codePoint, caseSensitive) == -1)
                    last = reader.getPosition();
            }
        }
        if (last.isEnd())
            return nothingLeft();
        finish = movePosition(last, 1);
    }
    return subString(begin, finish);
}

P<IString> CString::trim(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, true, true, true);
}

P<IString> CString::trimIgnoreCase(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, true, true, false);
}

P<IString> CString::trimStart(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, true, false, true);
}

P<IString> CString::trimStartIgnoreCase(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, true, false, false);
}

P<IString> CString::trimEnd(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, false, true, true);
}

P<IString> CString::trimEndIgnoreCase(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, false, true, false);
}

P<IString> CString::trim(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true, true);
}

P<IString> CString::trim(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true, true);
}

P<IString> CString::trim(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true, true);
}

P<IString> CString::trimIgnoreCase(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true, false);
}

P<IString> CString::trimIgnoreCase(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true, false);
}

P<IString> CString::trimIgnoreCase(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true, false);
}

P<IString> CString::trimStart(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false, true);
}

P<IString> CString::trimStart(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false, true);
}

P<IString> CString::trimStart(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false, true);
}

P<IString> CString::trimStartIgnoreCase(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false, false);
}

P<IString> CString::trimStartIgnoreCase(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false, false);
}

P<IString> CString::trimStartIgnoreCase(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false, false);
}

P<IString> CString::trimEnd(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true, true);
}

P<IString> CString::trimEnd(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true, true);
}

P<IString> CString::trimEnd(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true, true);
}

P<IString> CString::trimEndIgnoreCase(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true, false);
}

P<IString> CString::trimEndIgnoreCase(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true, false);
}

P<IString> CString::trimEndIgnoreCase(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true, false);
}

// --- replacing: a counting pass that measures, then one exact allocation

template <class Finder>
P<IString> CString::replaceOccurrences(CCharReader& replacement, const Finder& next) const {
    int occurrences = 0;
    int removedBytes = 0;
    int removedChars = 0;
    int length = 0;
    StringPosition position{0, 0};
    for (;;) {
        StringPosition found = next(*this, position, length);
        if (found.isEnd() || length <= 0)
            break;
        StringPosition matchEnd = movePosition(found, length);
        removedBytes += matchEnd.byteOffset - found.byteOffset;
        removedChars += matchEnd.charIndex - found.charIndex;
        ++occurrences;
        position = matchEnd;
    }
    if (occurrences == 0)
        return P<IString>(const_cast<CString*>(this));

    int replacementBytes = 0;
    int replacementChars = 0;
    uint32_t codePoint;
    replacement.rewind();
    while (replacement.next(codePoint)) {
        int size = m_encoding->getEncodedSize(codePoint);
        if (size == 0) {
            P<CString> copy = toUTF8CopyFor(codePoint, "replace");
            return copy->replaceOccurrences(replacement, next);
        }
        replacementBytes += size;
        ++replacementChars;
    }

    int byteLength = m_byteLength - removedBytes + occurrences * replacementBytes;
    int charCount = m_charCount - removedChars + occurrences * replacementChars;
    unsigned char* buffer = allocateTerminated(m_encoding.get(), byteLength);
    int copiedUpTo = 0;
    int out = 0;
    position = StringPosition{0, 0};
    for (;;) {
        StringPosition found = next(*this, position, length);
        if (found.isEnd() || length <= 0)
            break;
        StringPosition matchEnd = movePosition(found, length);
        std::memcpy(buffer + out, m_data + copiedUpTo, found.byteOffset - copiedUpTo);
        out += found.byteOffset - copiedUpTo;
        replacement.rewind();
        while (replacement.next(codePoint))
            out = m_encoding->encodeChar(codePoint, buffer, byteLength, out);
        copiedUpTo = matchEnd.byteOffset;
        position = matchEnd;
    }
    std::memcpy(buffer + out, m_data + copiedUpTo, m_byteLength - copiedUpTo);
    return P<IString>::takeOver(
        new CString(buffer, byteLength, charCount, true, m_encoding.get(), kAdopt));
}

P<IString> CString::replaceText(CCharReader& search, CCharReader& replacement,
                                bool caseSensitive) const {
    search.rewind();
    const int searchLength = search.getTotal();
    // An empty search text would be found again and again at one place: it matches nothing.
    if (searchLength == 0)
        return P<IString>(const_cast<CString*>(this));
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        length = searchLength;
        return in.find(search, from, caseSensitive);
    });
}

P<IString> CString::replaceCodePoint(uint32_t search, CCharReader& replacement,
                                     bool caseSensitive) const {
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        length = 1;
        return in.findCodePoint(search, from, caseSensitive);
    });
}

template <class T>
P<IString> CString::replaceAnyText(TStringList<T>& search, CCharReader& replacement,
                                   bool caseSensitive) const {
    // Empty texts of the list are passed over, as replace passes over an empty search text.
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        return in.findAny(search, from, nullptr, caseSensitive, true, &length);
    });
}

P<IString> CString::replaceAnyCharWith(CCharReader& search, CCharReader& replacement,
                                       bool caseSensitive) const {
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        length = 1;
        return in.findAnyChar(search, from, nullptr, caseSensitive);
    });
}

P<IString> CString::replace(const wchar_t* search, const wchar_t* replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceText(searchReader, replacementReader, true);
}

P<IString> CString::replace(const char* search, const char* replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceText(searchReader, replacementReader, true);
}

P<IString> CString::replace(const IString& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceText(searchReader, replacementReader, true);
}

P<IString> CString::replace(uint32_t search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader replacementReader(replacementList);
    return replaceCodePoint(search, replacementReader, true);
}

P<IString> CString::replaceIgnoreCase(const wchar_t* search, const wchar_t* replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceText(searchReader, replacementReader, false);
}

P<IString> CString::replaceIgnoreCase(const char* search, const char* replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceText(searchReader, replacementReader, false);
}

P<IString> CString::replaceIgnoreCase(const IString& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceText(searchReader, replacementReader, false);
}

P<IString> CString::replaceIgnoreCase(uint32_t search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader replacementReader(replacementList);
    return replaceCodePoint(search, replacementReader, false);
}

P<IString> CString::replaceAny(TStringList<const wchar_t*>& search, const wchar_t* replacement) const {
    CCharReader replacementReader(replacement);
    return replaceAnyText(search, replacementReader, true);
}

P<IString> CString::replaceAny(TStringList<const char*>& search, const char* replacement) const {
    CCharReader replacementReader(replacement);
    return replaceAnyText(search, replacementReader, true);
}

P<IString> CString::replaceAny(TStringList<String>& search, const IString& replacement) const {
    CCharReader replacementReader(replacement);
    return replaceAnyText(search, replacementReader, true);
}

P<IString> CString::replaceAnyIgnoreCase(TStringList<const wchar_t*>& search, const wchar_t* replacement) const {
    CCharReader replacementReader(replacement);
    return replaceAnyText(search, replacementReader, false);
}

P<IString> CString::replaceAnyIgnoreCase(TStringList<const char*>& search, const char* replacement) const {
    CCharReader replacementReader(replacement);
    return replaceAnyText(search, replacementReader, false);
}

P<IString> CString::replaceAnyIgnoreCase(TStringList<String>& search, const IString& replacement) const {
    CCharReader replacementReader(replacement);
    return replaceAnyText(search, replacementReader, false);
}

P<IString> CString::replaceAnyChar(TCharList<wchar_t>& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceAnyCharWith(searchReader, replacementReader, true);
}

P<IString> CString::replaceAnyChar(TCharList<char>& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceAnyCharWith(searchReader, replacementReader, true);
}

P<IString> CString::replaceAnyChar(TCharList<unsigned int>& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceAnyCharWith(searchReader, replacementReader, true);
}

P<IString> CString::replaceAnyChar(TCharList<wchar_t>& search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader searchReader(search);
    CCharReader replacementReader(replacementList);
    return replaceAnyCharWith(searchReader, replacementReader, true);
}

P<IString> CString::replaceAnyChar(TCharList<char>& search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader searchReader(search);
    CCharReader replacementReader(replacementList);
    return replaceAnyCharWith(searchReader, replacementReader, true);
}

P<IString> CString::replaceAnyChar(TCharList<unsigned int>& search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader searchReader(search);
    CCharReader replacementReader(replacementList);
    return replaceAnyCharWith(searchReader, replacementReader, true);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceAnyCharWith(searchReader, replacementReader, false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<char>& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceAnyCharWith(searchReader, replacementReader, false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceAnyCharWith(searchReader, replacementReader, false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader searchReader(search);
    CCharReader replacementReader(replacementList);
    return replaceAnyCharWith(searchReader, replacementReader, false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<char>& search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader searchReader(search);
    CCharReader replacementReader(replacementList);
    return replaceAnyCharWith(searchReader, replacementReader, false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, uint32_t replacement) const {
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader searchReader(search);
    CCharReader replacementReader(replacementList);
    return replaceAnyCharWith(searchReader, replacementReader, false);
}

// --- case conversion

P<IString> CString::changeCase(bool upper) const {
    if (m_charCount == 0)
        return P<IString>(const_cast<CString*>(this));
    const ICharEncoding* encoding = m_encoding.get();
    // What a character becomes: its mapped form where this encoding holds it,
    // else the character itself; 0 bytes when not even that can be encoded,
    // and then its own bytes are copied.
    auto target = [&](uint32_t c, int& size) {
        uint32_t mapped = upper ? CCharacterTables::toUpper(c) : CCharacterTables::toLower(c);
        if (mapped != c) {
            size = encoding->getEncodedSize(mapped);
            if (size > 0)
                return mapped;
        }
        size = encoding->getEncodedSize(c);
        return c;
    };
    // The bytes of the character the reader stands on; a reader's position may
    // include bytes skipped before the character, which are left out.
    auto ownBytes = [&](const CCharReader& at, int& start) {
        start = encoding->findCharStart(m_data, m_byteLength, at.getPosition().byteOffset);
        int size = start < 0 ? -1 : encoding->getCharSize(m_data, m_byteLength, start);
        return size < 0 ? 0 : size;
    };
    CCharReader reader(*this);
    int byteLength = 0;
    int characters = 0;
    bool changed = false;
    uint32_t c;
    while (reader.next(c)) {
        int size;
        uint32_t written = target(c, size);
        changed = changed || written != c;
        int start;
        if (size == 0)
            size = ownBytes(reader, start);
        byteLength += size;
        characters += size > 0 ? 1 : 0;
    }
    if (!changed)
        return P<IString>(const_cast<CString*>(this));

    unsigned char* buffer = allocateTerminated(encoding, byteLength);
    int out = 0;
    reader.rewind();
    while (reader.next(c)) {
        int size;
        uint32_t written = target(c, size);
        if (size > 0) {
            out = encoding->encodeChar(written, buffer, byteLength, out);
        } else {
            int start;
            int own = ownBytes(reader, start);
            if (own > 0)
                std::memcpy(buffer + out, m_data + start, own);
            out += own;
        }
    }
    return P<IString>::takeOver(
        new CString(buffer, byteLength, characters, true, m_encoding.get(), kAdopt));
}

P<IString> CString::toLowerCase() const {
    return changeCase(false);
}

P<IString> CString::toUpperCase() const {
    return changeCase(true);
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
