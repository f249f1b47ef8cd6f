// CString: appending, prepending, replacing ranges and occurrences.
#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/String.h"
#include "kivo/StringArgument.h"
#include "kivo/StringHelpers.h"

#include <cstring>

namespace kivo {

using stringhelpers::allocateTerminated;

// --- building

P<CString> CString::toUTF8CopyFor(uint32_t codePoint, const char* method) const {
    // Not even UTF-8 holds a value above U+10FFFF: switching would not help,
    // and the retry would switch again and again.
    if (getGlobalInstance<CUTF8CharEncoding>()->getEncodedSize(codePoint) == 0)
        throw CInvalidArgError(String("a code point above U+10FFFF cannot be inserted into text"),
                               String(method), this);
    // Reaching this line means UTF-8 can hold the code point, so a caller that repeats its work on
    // the copy gets past the character that stopped it.
    return toUTF8Copy();
}

// Core of append, prepend and replaceRange: measures the inserted text in this string's encoding,
// allocates once, then joins head, new text and tail. This string stays unchanged, and even an
// empty insertion gives a new object. A count of -1 means up to the end.
P<IString> CString::replaceRangeWith(StringPosition at, int count, CCharReader& text) const {
    if (at.isEnd())
        at = StringPosition{m_charCount, m_byteLength};
    // Has to follow the step above, because the subtraction needs a real character index. From
    // index 4 of 10 characters, -1 becomes 6.
    if (count == -1)
        count = m_charCount - at.charIndex;

    int insertedBytes = 0;
    int insertedChars = 0;
    uint32_t codePoint;
    // Measuring pass. The reader is rewound before each pass because it is read once for the sizes
    // and once more for the bytes, and both passes must see the same characters.
    text.rewind();
    while (text.next(codePoint)) {
        int size = m_encoding->getEncodedSize(codePoint);
        if (size == 0) {
            // This encoding has no form for the character, so the whole operation starts again on
            // a UTF-8 copy. The position is looked up anew by character index, as byte offsets
            // differ between encodings: a "-" after one "é" is at byte 1 in Latin-1 and at byte 2
            // in UTF-8. The count is in characters and carries over.
            P<CString> copy = toUTF8CopyFor(codePoint, "replaceRange");
            return copy->replaceRangeWith(copy->getPosition(at.charIndex), count, text);
        }
        insertedBytes += size;
        ++insertedChars;
    }

    StringPosition end = movePosition(at, count);
    // A negative offset is taken as a range that runs past the end, and the range is cut there: 3
    // characters from index 4 of a five-character text remove just one.
    if (end.byteOffset < 0)
        end = StringPosition{m_charCount, m_byteLength};
    // In a one-byte encoding, replacing 3 characters at index 2 of "abcdef" by "XY" gives 2 + 2 +
    // (6 - 5) = 5 bytes and as many characters: "abXYf".
    int byteLength = at.byteOffset + insertedBytes + (m_byteLength - end.byteOffset);
    int charCount = at.charIndex + insertedChars + (m_charCount - end.charIndex);

    unsigned char* buffer = allocateTerminated(m_encoding.get(), byteLength);
    if (at.byteOffset > 0)
        std::memcpy(buffer, m_data, at.byteOffset);
    int out = at.byteOffset;
    text.rewind();
    // encodeChar returns the offset behind what it wrote, so out ends at at.byteOffset +
    // insertedBytes, which is where the tail belongs.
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

// Removes nothing at the very end: the whole old text is the head and the tail is empty.
P<IString> CString::append(const wchar_t* text) const {
    return replaceRangeWith(StringPosition{m_charCount, m_byteLength}, 0, StringArgument(text));
}

// The StringArgument temporary lives until the return expression is complete, so its reader stays
// usable through both passes and a UTF-8 retry.
P<IString> CString::append(const char* text) const {
    return replaceRangeWith(StringPosition{m_charCount, m_byteLength}, 0, StringArgument(text));
}

// A string can be appended to itself, since the source is read while the writes go to a new
// buffer.
P<IString> CString::append(const IString& text) const {
    return replaceRangeWith(StringPosition{m_charCount, m_byteLength}, 0, StringArgument(text));
}

// At position zero with nothing removed, the head is empty and the whole old text becomes the
// tail.
P<IString> CString::prepend(const wchar_t* text) const {
    return replaceRangeWith(StringPosition{0, 0}, 0, StringArgument(text));
}

P<IString> CString::prepend(const char* text) const {
    return replaceRangeWith(StringPosition{0, 0}, 0, StringArgument(text));
}

P<IString> CString::prepend(const IString& text) const {
    return replaceRangeWith(StringPosition{0, 0}, 0, StringArgument(text));
}

// A count of 0 turns this into an insertion before the given position.
P<IString> CString::replaceRange(StringPosition at, int count, const wchar_t* text) const {
    return replaceRangeWith(at, count, StringArgument(text));
}

// getPosition pairs the character index with the byte offset that the copying needs. A caller that
// already holds a StringPosition saves this lookup with the other overload.
P<IString> CString::replaceRange(int at, int count, const wchar_t* text) const {
    return replaceRange(getPosition(at), count, text);
}

P<IString> CString::replaceRange(StringPosition at, int count, const char* text) const {
    return replaceRangeWith(at, count, StringArgument(text));
}

P<IString> CString::replaceRange(int at, int count, const char* text) const {
    return replaceRange(getPosition(at), count, text);
}

P<IString> CString::replaceRange(StringPosition at, int count, const IString& text) const {
    return replaceRangeWith(at, count, StringArgument(text));
}

P<IString> CString::replaceRange(int at, int count, const IString& text) const {
    return replaceRange(getPosition(at), count, text);
}

// --- replacing: a counting pass that measures, then one exact allocation

template <class Finder>
P<IString> CString::replaceOccurrences(CCharReader& replacement, const Finder& next) const {
    // next(string, from, length) gives the next match from a position on and sets length in
    // characters. It runs in two passes that must find the same matches: the first sizes the
    // buffer and the second fills it, so a finder whose answers change between calls would break
    // the copying.
    int occurrences = 0;
    int removedBytes = 0;
    int removedChars = 0;
    int length = 0;
    StringPosition position{0, 0};
    for (;;) {
        StringPosition found = next(*this, position, length);
        // A length of zero ends the loop too, because position would not move and the same place
        // would be found again without end.
        if (found.isEnd() || length <= 0)
            break;
        // Removed bytes are measured at each match, since matches can differ in size: with a set
        // of characters, "a" takes 1 byte in UTF-8 and "é" takes 2.
        StringPosition matchEnd = movePosition(found, length);
        removedBytes += matchEnd.byteOffset - found.byteOffset;
        removedChars += matchEnd.charIndex - found.charIndex;
        ++occurrences;
        // The search goes on behind the match, so matches do not overlap: "aa" is counted once in
        // "aaa".
        position = matchEnd;
    }
    // Without a match the same object is returned and nothing is allocated. The replacement has
    // not been read yet, so one that this encoding cannot hold causes neither a switch to UTF-8
    // nor an error here.
    if (occurrences == 0)
        return P<IString>(const_cast<CString*>(this));

    int replacementBytes = 0;
    int replacementChars = 0;
    uint32_t codePoint;
    replacement.rewind();
    while (replacement.next(codePoint)) {
        int size = m_encoding->getEncodedSize(codePoint);
        if (size == 0) {
            // The copy is searched afresh, as the byte counts gathered so far belong to the old
            // encoding. The same finder can serve it because it gets the string to search as an
            // argument.
            P<CString> copy = toUTF8CopyFor(codePoint, "replace");
            return copy->replaceOccurrences(replacement, next);
        }
        replacementBytes += size;
        ++replacementChars;
    }

    // Replacing "-" by "::" in "a-b-c", in a one-byte encoding, gives 5 - 2 + 2 * 2 = 7 bytes:
    // "a::b::c".
    int byteLength = m_byteLength - removedBytes + occurrences * replacementBytes;
    int charCount = m_charCount - removedChars + occurrences * replacementChars;
    unsigned char* buffer = allocateTerminated(m_encoding.get(), byteLength);
    // Offset in the old text up to which everything is copied or replaced, while out is the write
    // offset in the new one. In "a-b-c" they stand at 2 and 3 after the first "::".
    int copiedUpTo = 0;
    int out = 0;
    // The counting pass left position behind the last match, so it goes back to the start.
    position = StringPosition{0, 0};
    for (;;) {
        StringPosition found = next(*this, position, length);
        if (found.isEnd() || length <= 0)
            break;
        StringPosition matchEnd = movePosition(found, length);
        std::memcpy(buffer + out, m_data + copiedUpTo, found.byteOffset - copiedUpTo);
        out += found.byteOffset - copiedUpTo;
        // Needed for each occurrence: a reader left at its end would insert nothing from the
        // second match on.
        replacement.rewind();
        while (replacement.next(codePoint))
            out = m_encoding->encodeChar(codePoint, buffer, byteLength, out);
        copiedUpTo = matchEnd.byteOffset;
        position = matchEnd;
    }
    // Copies the text behind the last match, which is zero bytes when that match ends the string.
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
    // The length is that of the search text even when case is ignored, so a match is taken to span
    // as many characters as were searched for.
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        length = searchLength;
        return in.find(search, from, caseSensitive);
    });
}

// Each match is one character long, however many bytes it takes; replaceOccurrences gets the bytes
// from movePosition.
P<IString> CString::replaceCodePoint(uint32_t search, CCharReader& replacement,
                                     bool caseSensitive) const {
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        length = 1;
        return in.findCodePoint(search, from, caseSensitive);
    });
}

// The listed texts can differ in length, so findAny itself reports how long the match is, and
// replaceOccurrences steps over exactly that much.
template <class T>
P<IString> CString::replaceAnyText(TStringList<T>& search, CCharReader& replacement,
                                   bool caseSensitive) const {
    // Empty texts of the list are passed over, as replace passes over an empty search text.
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        return in.findAny(search, from, nullptr, caseSensitive, true, &length);
    });
}

// Here search is a set and not a sequence, so each match is a single character. Replacing "-" and
// "_" by an empty text turns "a-b_c" into "abc".
P<IString> CString::replaceAnyCharWith(CCharReader& search, CCharReader& replacement,
                                       bool caseSensitive) const {
    return replaceOccurrences(replacement, [&](const CString& in, StringPosition from, int& length) {
        length = 1;
        return in.findAnyChar(search, from, nullptr, caseSensitive);
    });
}

P<IString> CString::replace(const wchar_t* search, const wchar_t* replacement) const {
    return replaceText(StringArgument(search), StringArgument(replacement), true);
}

P<IString> CString::replace(const char* search, const char* replacement) const {
    return replaceText(StringArgument(search), StringArgument(replacement), true);
}

P<IString> CString::replace(const IString& search, const IString& replacement) const {
    return replaceText(StringArgument(search), StringArgument(replacement), true);
}

// StringArgument presents the single code point as a text to read, so the shared code needs no
// special case for it.
P<IString> CString::replace(uint32_t search, uint32_t replacement) const {
    return replaceCodePoint(search, StringArgument(replacement), true);
}

// Case is ignored for finding alone: the replacement goes in as given and does not take on the
// case of the text it replaces.
P<IString> CString::replaceIgnoreCase(const wchar_t* search, const wchar_t* replacement) const {
    return replaceText(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceIgnoreCase(const char* search, const char* replacement) const {
    return replaceText(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceIgnoreCase(const IString& search, const IString& replacement) const {
    return replaceText(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceIgnoreCase(uint32_t search, uint32_t replacement) const {
    return replaceCodePoint(search, StringArgument(replacement), false);
}

P<IString> CString::replaceAny(TStringList<const wchar_t*>& search, const wchar_t* replacement) const {
    return replaceAnyText(search, StringArgument(replacement), true);
}

P<IString> CString::replaceAny(TStringList<const char*>& search, const char* replacement) const {
    return replaceAnyText(search, StringArgument(replacement), true);
}

P<IString> CString::replaceAny(TStringList<String>& search, const IString& replacement) const {
    return replaceAnyText(search, StringArgument(replacement), true);
}

P<IString> CString::replaceAnyIgnoreCase(TStringList<const wchar_t*>& search, const wchar_t* replacement) const {
    return replaceAnyText(search, StringArgument(replacement), false);
}

P<IString> CString::replaceAnyIgnoreCase(TStringList<const char*>& search, const char* replacement) const {
    return replaceAnyText(search, StringArgument(replacement), false);
}

P<IString> CString::replaceAnyIgnoreCase(TStringList<String>& search, const IString& replacement) const {
    return replaceAnyText(search, StringArgument(replacement), false);
}

P<IString> CString::replaceAnyChar(TCharList<wchar_t>& search, const IString& replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), true);
}

P<IString> CString::replaceAnyChar(TCharList<char>& search, const IString& replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), true);
}

P<IString> CString::replaceAnyChar(TCharList<unsigned int>& search, const IString& replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), true);
}

// One character replaces one character, so the character count stays the same, while the byte
// length can change, as when "é" becomes "e" in UTF-8.
P<IString> CString::replaceAnyChar(TCharList<wchar_t>& search, uint32_t replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), true);
}

P<IString> CString::replaceAnyChar(TCharList<char>& search, uint32_t replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), true);
}

P<IString> CString::replaceAnyChar(TCharList<unsigned int>& search, uint32_t replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), true);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, const IString& replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<char>& search, const IString& replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, const IString& replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, uint32_t replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<char>& search, uint32_t replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), false);
}

P<IString> CString::replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, uint32_t replacement) const {
    return replaceAnyCharWith(StringArgument(search), StringArgument(replacement), false);
}

} // namespace kivo
