// CString: searching forwards and backwards, and counting occurrences.
#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/CCharacterTables.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/String.h"
#include "kivo/StringArgument.h"
#include "kivo/StringHelpers.h"
#include "kivo/Unicode.h"

#include <typeinfo>

namespace kivo {

using stringhelpers::sameChar;
using stringhelpers::listIndexOf;
using stringhelpers::setWhich;

// --- searching

namespace {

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
        // After a mismatch both readers go back, the needle to behind its first character and self
        // to behind the candidate, so that the scan goes on with the very next character. Without
        // this an overlapping start would be lost: searching aab in aaab, the try at 0 fails on
        // its third character, and the match at 1 begins with a character that try had already
        // read.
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

} // namespace

namespace {

// Reads one character forwards as the encoding's decodeChars does: what
// starts no character is skipped, and belongs to the character after it.
struct UTF16Forward {
    // Reads the next whole character and moves position behind it. False means that no complete
    // character is left; a last odd byte is not read. Position may have moved even then, over
    // units that were skipped.
    static bool next(uint32_t& codePoint, const unsigned char* data, int32_t length,
                     int32_t& position) {
        while (length - position >= 2) {
            const uint32_t unit = utf16UnitAt(data, position);
            if (!isSurrogate(unit)) {
                codePoint = unit;
                position += 2;
                return true;
            }
            // A pair needs all four bytes inside the text. D83D DE00 gives one code point and
            // moves four bytes; a high half followed by anything else, or by the end, drops to the
            // skip below.
            if (isHighSurrogate(unit) && length - position >= 4) {
                const uint32_t low = utf16UnitAt(data, position + 2);
                if (isLowSurrogate(low)) {
                    codePoint = combineSurrogates(unit, low);
                    position += 4;
                    return true;
                }
            }
            // Only the one unpaired unit is skipped, so the unit after it is looked at afresh:
            // D800 0041 yields 0041.
            position += 2;
        }
        return false;
    }
};

// The same for UTF-8: ASCII and well-formed two-byte characters are decoded in place, everything
// else goes to utf8DecodeChar.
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
            // Leads C0 and C1 could only spell overlong forms of ASCII, so the two-byte case
            // starts at C2. For C3 A9 the lead gives 3, shifted to C0, and the second byte adds
            // 29, which makes E9 (all in hex).
            if (lead >= 0xC2 && lead < 0xE0 && length - position >= 2 &&
                isUTF8Continuation(data[position + 1])) {
                codePoint = (lead & 0x1Fu) << 6 | (data[position + 1] & 0x3Fu);
                position += 2;
                return true;
            }
            // -1 tells that no character starts here. Then a single byte is skipped and the next
            // one is tried as a lead of its own, so that a good character behind a damaged one is
            // still found.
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

// The value under which two characters count as equal: the code point itself, or its lower-case
// form when case is ignored. The subtraction for ASCII is unsigned, so one comparison covers both
// ends of the range: @ lies just below A, wraps to a huge number and stays as it is, while Z gives
// 25 and becomes z.
template <bool kIgnoreCase>
uint32_t keyOf(const CCharacterTables& tables, uint32_t codePoint) {
    if (!kIgnoreCase)
        return codePoint;
    // The tables lower only A to Z below 0x80; most text is ASCII, and this
    // spares the two table reads.
    if (codePoint < 0x80)
        return codePoint - 'A' < 26u ? codePoint + ('a' - 'A') : codePoint;
    return tables.lower(codePoint);
}

// The search of findFirst over raw text: a plain scan for the first
// character's key, then the rest of the needle from there.
template <class Forward, bool kIgnoreCase>
StringPosition scanFor(const unsigned char* data, int32_t length, StringPosition from,
                       int32_t total, const uint32_t* keys, int32_t count) {
    // index counts characters and position counts bytes; both move one character per turn, so a
    // hit gives both halves of a StringPosition without counting again. keys holds count entries,
    // at least one, already lowered when case is ignored.
    const CCharacterTables& tables = CCharacterTables::global();
    const uint32_t first = keys[0];
    int32_t position = from.byteOffset;
    for (int32_t index = from.charIndex; index < total; ++index) {
        // Taken before the read, so that bytes skipped in front of a character belong to the
        // match: in a UTF-16 text of a stray D800 and then x, x is found at byte 0, not 2.
        const int32_t start = position;
        uint32_t c;
        if (!Forward::next(c, data, length, position))
            break;
        if (keyOf<kIgnoreCase>(tables, c) != first)
            continue;
        // The rest of the needle is compared through at and k alone. position stays behind the
        // candidate's first character, so a mismatch needs no step back: the outer loop simply
        // goes on from there.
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

// The fast path of find, straight over the bytes. True means the search is done and found holds
// its result, which may be the end position; false means nothing was searched and the caller must
// go the general way, with the needle still standing behind its first character. from must be
// readable and first must be the needle's first character, already read; find sees to both.
bool CString::findDirectly(const unsigned char* data, int32_t length, const ICharEncoding* encoding,
                           StringPosition from, int32_t total, CCharReader& needle, uint32_t first,
                           bool caseSensitive, StringPosition& found) {
    // Only the exact classes: a derived encoding may decode differently.
    const std::type_info& kind = typeid(*encoding);
    const bool utf16 = kind == typeid(CUTF16CharEncoding);
    if (!utf16 && kind != typeid(CUTF8CharEncoding))
        return false;
    // The short cut folds ASCII itself, which agrees with the tables only
    // while they are loaded (not before the library's initialisers or after
    // its exit handlers have run).
    if (!caseSensitive && CCharacterTables::global().getCount() < 0x80)
        return false;
    // A needle of exactly 64 characters still fits; a 65th sends the search to the general way.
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
    // The flag of scanFor is kIgnoreCase, the reverse of caseSensitive, so a case-sensitive search
    // takes the false variant. Encoding and case are settled here once, not per character.
    if (utf16)
        found = caseSensitive ? scanFor<UTF16Forward, false>(data, length, from, total, keys, count)
                              : scanFor<UTF16Forward, true>(data, length, from, total, keys, count);
    else
        found = caseSensitive ? scanFor<UTF8Forward, false>(data, length, from, total, keys, count)
                              : scanFor<UTF8Forward, true>(data, length, from, total, keys, count);
    return true;
}

// Tells whether a character can be read at from. Bytes and characters are both checked; the place
// behind the last character is a position but not a readable one, and in an empty text no place is
// readable.
bool CString::isReadable(StringPosition from) const {
    return !from.isEnd() && from.byteOffset >= 0 && from.byteOffset < m_byteLength &&
           from.charIndex >= 0 && from.charIndex < m_charCount;
}

// The forward search beneath indexOf for texts, findAny, findLast and countOf. It rewinds the
// needle itself, so callers can pass the same reader again and again. The result is the first
// occurrence that starts at from or later, or the end position.
StringPosition CString::find(CCharReader& needle, StringPosition from, bool caseSensitive) const {
    needle.rewind();
    // A needle known to be longer than the rest of the text is turned away before any of the text
    // is decoded; a known length of -1 means it cannot be judged yet, and the search itself finds
    // out.
    int left = from.isEnd() ? 0 : m_charCount - from.charIndex;
    int known = needle.getKnownTotal();
    if (known != -1 && known > left)
        return StringPosition::end();
    uint32_t first;
    // The empty needle is found at from itself. This comes before the isReadable test because from
    // may stand behind the last character: the empty text in abc from 3 is found at 3, whereas x
    // from there is not.
    if (!needle.next(first))
        return from;
    if (!isReadable(from))
        return StringPosition::end();
    StringPosition found;
    if (findDirectly(m_data, m_byteLength, m_encoding.get(), from, m_charCount, needle, first,
                     caseSensitive, found))
        return found;
    // The general way decodes through CCharReader, for other encodings, long needles and unloaded
    // tables. The needle stands behind its first character here, as findFirst expects.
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

// Searches each text of the list on its own from the same place and keeps the hit that starts
// first. Of several at one place the earlier list entry wins, not the longer: in abcd the list b,
// bc gives b, with which 0 and length 1. Nothing found gives the end position, which -1 and length
// 0.
template <class T>
StringPosition CString::findAny(TStringList<T>& texts, StringPosition from, int* which,
                                bool caseSensitive, bool skipEmpty, int* length) const {
    int count = texts.measure();
    StringPosition best = StringPosition::end();
    int bestIndex = -1;
    int bestLength = 0;
    for (int i = 0; i < count; ++i) {
        StringArgument argument(texts.texts[i]);
        CCharReader& item = argument;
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

// Turns the loops of findAny around: the text is read once and each character is looked up in the
// list, so the first one that is listed ends the search. which gets the index that listIndexOf
// gave for it.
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

// Finds the last occurrence that starts at from or before it; the match may reach beyond from. In
// abcabc, bc from 4 is found at 4 though its c stands at 5. An end position as from sets no bound.
StringPosition CString::findLast(CCharReader& needle, StringPosition from,
                                 bool caseSensitive) const {
    needle.rewind();
    int m = needle.getTotal();
    // The greatest start at which the needle still fits, lowered to from where that is smaller.
    // Below 0 the needle is longer than the text, or from is negative.
    int limit = m_charCount - m;
    if (!from.isEnd() && from.charIndex < limit)
        limit = from.charIndex;
    if (limit < 0)
        return StringPosition::end();
    // Only an empty needle gets here, as any other makes limit smaller than the character count.
    // It is found behind the last character, whose byte offset is known without walking the text.
    if (limit == m_charCount)
        return StringPosition{m_charCount, m_byteLength};
    if (m == 0)
        return getPosition(limit);
    // Forward searches from the start, each one character after the previous
    // occurrence, so that overlapping occurrences count.
    StringPosition last = StringPosition::end();
    StringPosition start{0, 0};
    // aa in aaaa has limit 2: the rounds find 0, 1 and 2, and the last equals limit, so it is
    // returned without another search. A hit beyond limit, or none, hands back the one before it,
    // or the end position if there was none.
    for (;;) {
        StringPosition found = find(needle, start, caseSensitive);
        if (found.isEnd() || found.charIndex > limit)
            return last;
        last = found;
        if (found.charIndex == limit)
            return found;
        // One character on, not the needle's length as in countOf: stepping by 2, aa in aaa would
        // be found at 0 and missed at 1.
        start = movePosition(last, 1);
    }
}

// The shared walk to the last matching character. accepts gets a code point and returns the index
// to report, or -1 for no match; which stays -1 unless something matched. The character at from
// takes part, and an end position or one past the text starts at the last character.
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
        // Backwards, the first match met is the last one in the text, so the walk can stop there.
        // In abca with from 2, start is 3 and c is the first character read.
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
    // This way reads from the start of the text, so each later match replaces the earlier one, in
    // last and in which alike. The break comes behind from, not at it, so the character at from
    // still takes part.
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
    // There is no list here, so which is null and the 0 returned below merely means a match.
    const uint32_t key = caseSensitive ? codePoint : CCharacterTables::toLower(codePoint);
    return findLastMatching(from, nullptr, [&](uint32_t c) {
        return c == codePoint || (!caseSensitive && CCharacterTables::toLower(c) == key) ? 0 : -1;
    });
}

// The mirror of findAny: each text is searched with findLast and the greatest start wins, ties
// again going to the earlier entry. Starts are compared, not ends: in abc the list bc, c gives c
// at 2, with which 1. An empty text takes part too, and without a bound it is found behind the
// last character, ahead of any other.
template <class T>
StringPosition CString::findLastAny(TStringList<T>& texts, StringPosition from, int* which,
                                    bool caseSensitive) const {
    int count = texts.measure();
    StringPosition best = StringPosition::end();
    int bestIndex = -1;
    for (int i = 0; i < count; ++i) {
        StringArgument argument(texts.texts[i]);
        CCharReader& item = argument;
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

// An int names a character index. getPosition turns it into a position with the byte offset beside
// it, which the searches need to start decoding there, and the StringPosition overload does the
// rest. The other int overloads work the same way.
StringPosition CString::indexOf(uint32_t codePoint, int from) const {
    return indexOf(codePoint, getPosition(from));
}

StringPosition CString::indexOf(const wchar_t* text, StringPosition from) const {
    // The StringArgument is a temporary that lives to the end of this statement, so the reader
    // made from it lasts for the whole search.
    return find(StringArgument(text), from, true);
}

StringPosition CString::indexOf(const wchar_t* text, int from) const {
    return indexOf(text, getPosition(from));
}

StringPosition CString::indexOf(const char* text, StringPosition from) const {
    return find(StringArgument(text), from, true);
}

StringPosition CString::indexOf(const char* text, int from) const {
    return indexOf(text, getPosition(from));
}

StringPosition CString::indexOf(const IString& text, StringPosition from) const {
    return find(StringArgument(text), from, true);
}

StringPosition CString::indexOf(const IString& text, int from) const {
    return indexOf(text, getPosition(from));
}

// Characters are compared one to one by their lower-case forms, so a match has as many characters
// as the text searched for.
StringPosition CString::indexOfIgnoreCase(uint32_t codePoint, StringPosition from) const {
    return findCodePoint(codePoint, from, false);
}

StringPosition CString::indexOfIgnoreCase(uint32_t codePoint, int from) const {
    return indexOfIgnoreCase(codePoint, getPosition(from));
}

StringPosition CString::indexOfIgnoreCase(const wchar_t* text, StringPosition from) const {
    return find(StringArgument(text), from, false);
}

StringPosition CString::indexOfIgnoreCase(const wchar_t* text, int from) const {
    return indexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::indexOfIgnoreCase(const char* text, StringPosition from) const {
    return find(StringArgument(text), from, false);
}

StringPosition CString::indexOfIgnoreCase(const char* text, int from) const {
    return indexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::indexOfIgnoreCase(const IString& text, StringPosition from) const {
    return find(StringArgument(text), from, false);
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

// The list of characters is read like a text through StringArgument, so the three element types
// share findAnyChar.
StringPosition CString::indexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which) const {
    return findAnyChar(StringArgument(characters), from, which, true);
}

StringPosition CString::indexOfAnyChar(TCharList<wchar_t>& characters, int from, int* which) const {
    return indexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which) const {
    return findAnyChar(StringArgument(characters), from, which, true);
}

StringPosition CString::indexOfAnyChar(TCharList<char>& characters, int from, int* which) const {
    return indexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    return findAnyChar(StringArgument(characters), from, which, true);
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
    return findAnyChar(StringArgument(characters), from, which, false);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from, int* which) const {
    return indexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which) const {
    return findAnyChar(StringArgument(characters), from, which, false);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<char>& characters, int from, int* which) const {
    return indexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::indexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    return findAnyChar(StringArgument(characters), from, which, false);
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

// findLastMatching walks backwards only if the encoding can; for another it reads the text from
// its start up to from, so there the cost grows with from.
StringPosition CString::lastIndexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which) const {
    return findLastAnyChar(StringArgument(characters), from, which, true);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<wchar_t>& characters, int from, int* which) const {
    return lastIndexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which) const {
    return findLastAnyChar(StringArgument(characters), from, which, true);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<char>& characters, int from, int* which) const {
    return lastIndexOfAnyChar(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    return findLastAnyChar(StringArgument(characters), from, which, true);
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
    return findLastAnyChar(StringArgument(characters), from, which, false);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from, int* which) const {
    return lastIndexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which) const {
    return findLastAnyChar(StringArgument(characters), from, which, false);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, int from, int* which) const {
    return lastIndexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which) const {
    return findLastAnyChar(StringArgument(characters), from, which, false);
}

StringPosition CString::lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, int from, int* which) const {
    return lastIndexOfAnyCharIgnoreCase(characters, getPosition(from), which);
}

// findLast gets to its result by repeated forward searches, one per occurrence on the way, so a
// frequent text costs more here than in indexOf.
StringPosition CString::lastIndexOf(const wchar_t* text, StringPosition from) const {
    return findLast(StringArgument(text), from, true);
}

StringPosition CString::lastIndexOf(const wchar_t* text, int from) const {
    return lastIndexOf(text, getPosition(from));
}

StringPosition CString::lastIndexOf(const char* text, StringPosition from) const {
    return findLast(StringArgument(text), from, true);
}

StringPosition CString::lastIndexOf(const char* text, int from) const {
    return lastIndexOf(text, getPosition(from));
}

StringPosition CString::lastIndexOf(const IString& text, StringPosition from) const {
    return findLast(StringArgument(text), from, true);
}

StringPosition CString::lastIndexOf(const IString& text, int from) const {
    return lastIndexOf(text, getPosition(from));
}

// A single code point takes the one walk of findLastMatching rather than the repeated searches of
// findLast.
StringPosition CString::lastIndexOf(uint32_t codePoint, StringPosition from) const {
    return findLastCodePoint(codePoint, from, true);
}

StringPosition CString::lastIndexOf(uint32_t codePoint, int from) const {
    return lastIndexOf(codePoint, getPosition(from));
}

// Overlapping occurrences count here too: aa in AAA is found at 1.
StringPosition CString::lastIndexOfIgnoreCase(const wchar_t* text, StringPosition from) const {
    return findLast(StringArgument(text), from, false);
}

StringPosition CString::lastIndexOfIgnoreCase(const wchar_t* text, int from) const {
    return lastIndexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::lastIndexOfIgnoreCase(const char* text, StringPosition from) const {
    return findLast(StringArgument(text), from, false);
}

StringPosition CString::lastIndexOfIgnoreCase(const char* text, int from) const {
    return lastIndexOfIgnoreCase(text, getPosition(from));
}

StringPosition CString::lastIndexOfIgnoreCase(const IString& text, StringPosition from) const {
    return findLast(StringArgument(text), from, false);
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

// --- counting: left to right, resuming behind each occurrence

int CString::countOf(CCharReader& needle, bool caseSensitive) const {
    needle.rewind();
    int m = needle.getTotal();
    // An empty text would be found again and again at one place: it counts nothing.
    if (m == 0)
        return 0;
    int n = 0;
    // The step is m characters, which is the length of the match under either case rule, since
    // characters are compared one to one. Occurrences therefore do not overlap: aa in aaaa is
    // found at 0 and at 2, and from 4 nothing is left, which makes 2.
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

// Goes on behind each hit, so the order of the list can change the count: in aab the list a, aab
// gives 2, while aab, a gives 1, because the earlier entry wins at 0 and its length sets the step.
template <class T>
int CString::countAnyOf(TStringList<T>& texts, bool caseSensitive) const {
    int n = 0;
    // Filled by findAny with the length of the winning entry. If empty texts were let in, a hit of
    // length 0 would leave the position where it is and the loop would not end.
    int length = 0;
    // Empty texts of the list are passed over, as count passes over an empty text.
    for (StringPosition found = findAny(texts, StringPosition{0, 0}, nullptr, caseSensitive, true, &length);
         !found.isEnd();
         found = findAny(texts, movePosition(found, length), nullptr, caseSensitive, true, &length))
        ++n;
    return n;
}

// Counts characters of the text, not entries of the list: one that is listed twice still counts
// once, since listIndexOf gives a single index.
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

// An empty text counts 0, unlike in indexOf, which finds it where the search starts.
int CString::count(const wchar_t* text) const {
    return countOf(StringArgument(text), true);
}

int CString::count(const char* text) const {
    return countOf(StringArgument(text), true);
}

int CString::count(const IString& text) const {
    return countOf(StringArgument(text), true);
}

int CString::count(uint32_t codePoint) const {
    return countCodePoint(codePoint, true);
}

// Both sides are lowered for the comparison: ab in ABab counts 2.
int CString::countIgnoreCase(const wchar_t* text) const {
    return countOf(StringArgument(text), false);
}

int CString::countIgnoreCase(const char* text) const {
    return countOf(StringArgument(text), false);
}

int CString::countIgnoreCase(const IString& text) const {
    return countOf(StringArgument(text), false);
}

int CString::countIgnoreCase(uint32_t codePoint) const {
    return countCodePoint(codePoint, false);
}

// The hits of all entries go into one sum, and a character taken by one hit is not used by
// another.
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
    return countAnyCharOf(StringArgument(characters), true);
}

int CString::countAnyChar(TCharList<char>& characters) const {
    return countAnyCharOf(StringArgument(characters), true);
}

int CString::countAnyChar(TCharList<unsigned int>& characters) const {
    return countAnyCharOf(StringArgument(characters), true);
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

// Looks at each character on its own, so the order of the list does not matter here, as it can for
// countAnyIgnoreCase.
int CString::countAnyCharIgnoreCase(TCharList<wchar_t>& characters) const {
    return countAnyCharOf(StringArgument(characters), false);
}

int CString::countAnyCharIgnoreCase(TCharList<char>& characters) const {
    return countAnyCharOf(StringArgument(characters), false);
}

int CString::countAnyCharIgnoreCase(TCharList<unsigned int>& characters) const {
    return countAnyCharOf(StringArgument(characters), false);
}

// The tokens and the replacing of several texts search with these.
template StringPosition CString::findAny(TStringList<const wchar_t*>&, StringPosition, int*,
                                         bool, bool, int*) const;
// The body of findAny stands in this source, so another source can link only to the element types
// instantiated here; a list of a further type needs its own line.
template StringPosition CString::findAny(TStringList<const char*>&, StringPosition, int*,
                                         bool, bool, int*) const;
template StringPosition CString::findAny(TStringList<String>&, StringPosition, int*,
                                         bool, bool, int*) const;

} // namespace kivo
