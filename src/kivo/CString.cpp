#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1CharEncoding.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CStringSlice.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/Cast.h"

#include <cstring>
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

CString::CString(const IString& source, ICharEncoding* target) {
    // Measure exactly first, so the buffer is allocated once.
    CCharReader reader(source);
    int total = 0;
    int characters = 0;
    uint32_t codePoint;
    while (reader.next(codePoint)) {
        int size = target->getEncodedSize(codePoint);
        if (size > 0) {
            total += size;
            ++characters;
        }
    }
    unsigned char* buffer = allocateTerminated(target, total);
    reader.rewind();
    int position = 0;
    while (reader.next(codePoint))
        position = target->encodeChar(codePoint, buffer, total, position);
    m_data = buffer;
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

int CString::compareWith(CCharReader& other, StringPosition start, int maxLength,
                         bool prefixOnly) const {
    CCharReader self(*this, start);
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
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
}

bool CString::equalsWith(CCharReader& other, StringPosition start, int maxLength) const {
    if (maxLength == -1 && other.getKnownTotal() != -1) {
        int left = start.isEnd() ? 0 : m_charCount - start.charIndex;
        if (other.getKnownTotal() > left)
            return false;
    }
    return compareWith(other, start, maxLength, false) == 0;
}

bool CString::endsWithText(CCharReader& other) const {
    int n = other.getTotal();
    if (n > m_charCount)
        return false;
    return compareWith(other, getPosition(m_charCount - n), n, false) == 0;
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

bool CString::equals(const wchar_t* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength);
}

bool CString::equals(const wchar_t* other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equals(const char* other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength);
}

bool CString::equals(const char* other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equals(const IString& other, StringPosition start, int maxLength) const {
    CCharReader reader(other);
    return equalsWith(reader, start, maxLength);
}

bool CString::equals(const IString& other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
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

bool CString::endsWith(const wchar_t* other) const {
    CCharReader reader(other);
    return endsWithText(reader);
}

bool CString::endsWith(const char* other) const {
    CCharReader reader(other);
    return endsWithText(reader);
}

bool CString::endsWith(const IString& other) const {
    CCharReader reader(other);
    return endsWithText(reader);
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
            // Not even UTF-8 holds a value above U+10FFFF: such a value is left out.
            if (m_encoding->getId() == ICharEncoding::kUTF8Id)
                continue;
            P<CString> copy = toUTF8Copy();
            text.rewind();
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

// --- trimming

namespace {

const char kNoText[1] = {0};

bool contains(CCharReader& characters, uint32_t codePoint) {
    characters.rewind();
    uint32_t candidate;
    while (characters.next(candidate)) {
        if (candidate == codePoint)
            return true;
    }
    return false;
}

} // namespace

P<IString> CString::trimWith(CCharReader& characters, bool start, bool end) const {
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
            if (!contains(characters, codePoint)) {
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
                if (!contains(characters, codePoint)) {
                    last = reader.getPosition();
                    break;
                }
            }
        } else {
            while (reader.next(codePoint)) {
                if (!contains(characters, codePoint))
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
    return trimWith(reader, true, true);
}

P<IString> CString::trimStart(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, true, false);
}

P<IString> CString::trimEnd(uint32_t codePoint) const {
    TCharList<unsigned int> list{&codePoint, 1};
    CCharReader reader(list);
    return trimWith(reader, false, true);
}

P<IString> CString::trim(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true);
}

P<IString> CString::trim(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true);
}

P<IString> CString::trim(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, true);
}

P<IString> CString::trimStart(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false);
}

P<IString> CString::trimStart(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false);
}

P<IString> CString::trimStart(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, true, false);
}

P<IString> CString::trimEnd(TCharList<wchar_t>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true);
}

P<IString> CString::trimEnd(TCharList<char>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true);
}

P<IString> CString::trimEnd(TCharList<unsigned int>& characters) const {
    CCharReader reader(characters);
    return trimWith(reader, false, true);
}

P<CString> CString::toUTF8Copy() const {
    return P<CString>::takeOver(new CString(*this, getGlobalInstance<CUTF8CharEncoding>().get()));
}

// --- replacing

StringPosition CString::find(CCharReader& search, StringPosition from) const {
    StringPosition position = from.isEnd() ? StringPosition{m_charCount, m_byteLength} : from;
    for (;;) {
        search.rewind();
        if (compareWith(search, position, -1, true) == 0)
            return position;
        if (position.charIndex >= m_charCount || position.byteOffset < 0)
            return StringPosition::end();
        StringPosition before = position;
        nextChar(position);
        if (position == before)
            return StringPosition::end();
    }
}

P<IString> CString::replaceWith(CCharReader& search, CCharReader& replacement) const {
    search.rewind();
    int searchLength = search.getTotal();
    if (searchLength <= 0)
        return P<IString>(const_cast<CString*>(this));

    int occurrences = 0;
    int removedBytes = 0;
    int removedChars = 0;
    StringPosition position{0, 0};
    for (;;) {
        StringPosition found = find(search, position);
        if (found.isEnd())
            break;
        StringPosition matchEnd = movePosition(found, searchLength);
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
            if (m_encoding->getId() == ICharEncoding::kUTF8Id)
                continue;
            P<CString> copy = toUTF8Copy();
            return copy->replaceWith(search, replacement);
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
        StringPosition found = find(search, position);
        if (found.isEnd())
            break;
        StringPosition matchEnd = movePosition(found, searchLength);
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

P<IString> CString::replace(const wchar_t* search, const wchar_t* replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceWith(searchReader, replacementReader);
}

P<IString> CString::replace(const char* search, const char* replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceWith(searchReader, replacementReader);
}

P<IString> CString::replace(const IString& search, const IString& replacement) const {
    CCharReader searchReader(search);
    CCharReader replacementReader(replacement);
    return replaceWith(searchReader, replacementReader);
}

P<IString> CString::replace(uint32_t search, uint32_t replacement) const {
    TCharList<unsigned int> searchList{&search, 1};
    TCharList<unsigned int> replacementList{&replacement, 1};
    CCharReader searchReader(searchList);
    CCharReader replacementReader(replacementList);
    return replaceWith(searchReader, replacementReader);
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
