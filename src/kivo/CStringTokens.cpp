// CString: reading tokens between separators.
#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/String.h"
#include "kivo/StringArgument.h"
#include "kivo/StringHelpers.h"

namespace kivo {

using stringhelpers::setWhich;

// The finder searches from a position and reports the separator's length in characters and, for
// lists, its index. For "a,b" and a comma, the first call finds position 1, returns "a" and leaves
// position at 2; the second finds nothing, returns "b" and leaves the end; the third returns null.
template <class Finder>
P<IString> CString::nextTokenWith(StringPosition& position, int* which,
                                  const Finder& findSeparator) const {
    if (position.charIndex == -1) {
        setWhich(which, -1);
        return P<IString>();
    }
    // A copy, because position is overwritten before the token is cut out.
    StringPosition start = position;
    int length = 0;
    int index = -1;
    StringPosition found = findSeparator(start, length, index);
    // When nothing is found this stores the end, which makes the next call return null.
    position = found;
    // The last token reports -1 just as a call past the end does, so the null token, not which,
    // tells a caller to stop.
    setWhich(which, found.isEnd() ? -1 : index);
    P<IString> token = subString(start, found);
    // Skips exactly one separator, so a second one right behind it yields an empty token instead
    // of being merged with the first.
    if (!found.isEnd())
        position = movePosition(found, length);
    return token;
}

P<IString> CString::nextTokenAt(StringPosition& position, CCharReader& separator,
                                bool caseSensitive) const {
    separator.rewind();
    // Measured once, since the same separator is searched for whatever the case rule.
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
    // A code point counts as one character however many bytes it takes here, because
    // movePosition() steps in characters.
    return nextTokenWith(position, nullptr, [&](StringPosition from, int& length, int&) {
        length = 1;
        return findCodePoint(separator, from, caseSensitive);
    });
}

// Listed separators may differ in length, so findAny() has to report the length of the one it
// matched along with its index; a fixed length would leave part of a separator in the next token
// or cut into that token.
template <class T>
P<IString> CString::nextTokenAtAny(StringPosition& position, TStringList<T>& separators,
                                   int* which, bool caseSensitive) const {
    return nextTokenWith(position, which, [&](StringPosition from, int& length, int& index) {
        return findAny(separators, from, &index, caseSensitive, true, &length);
    });
}

P<IString> CString::nextTokenAtAnyChar(StringPosition& position, CCharReader& separators,
                                       int* which, bool caseSensitive) const {
    // Whichever listed character matches, one character is skipped; only the index depends on the
    // match.
    return nextTokenWith(position, which, [&](StringPosition from, int& length, int& index) {
        length = 1;
        return findAnyChar(separators, from, &index, caseSensitive);
    });
}

// The public overloads differ in how the separator is given. StringArgument is a temporary that
// lives until the call returns, which is long enough because nothing of the separator is kept
// between calls.
P<IString> CString::nextToken(StringPosition& position, const wchar_t* separator) const {
    return nextTokenAt(position, StringArgument(separator), true);
}

P<IString> CString::nextToken(StringPosition& position, const char* separator) const {
    return nextTokenAt(position, StringArgument(separator), true);
}

P<IString> CString::nextToken(StringPosition& position, const IString& separator) const {
    return nextTokenAt(position, StringArgument(separator), true);
}

// A code point needs no reader and goes to the overload that searches for it directly.
P<IString> CString::nextToken(StringPosition& position, uint32_t separator) const {
    return nextTokenAt(position, separator, true);
}

// The false flag affects the search alone; the token is cut from this string with its case
// unchanged.
P<IString> CString::nextTokenIgnoreCase(StringPosition& position, const wchar_t* separator) const {
    return nextTokenAt(position, StringArgument(separator), false);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& position, const char* separator) const {
    return nextTokenAt(position, StringArgument(separator), false);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& position, const IString& separator) const {
    return nextTokenAt(position, StringArgument(separator), false);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& position, uint32_t separator) const {
    return nextTokenAt(position, separator, false);
}

// All separators compete at each step, and which tells the caller the one that ended the token.
P<IString> CString::nextTokenAny(StringPosition& position, TStringList<const wchar_t*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, true);
}

P<IString> CString::nextTokenAny(StringPosition& position, TStringList<const char*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, true);
}

P<IString> CString::nextTokenAny(StringPosition& position, TStringList<String>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, true);
}

// Here each listed character is a separator by itself, unlike the string lists above, whose
// entries must match as a whole.
P<IString> CString::nextTokenAnyChar(StringPosition& position, TCharList<wchar_t>& separators, int* which) const {
    return nextTokenAtAnyChar(position, StringArgument(separators), which, true);
}

P<IString> CString::nextTokenAnyChar(StringPosition& position, TCharList<char>& separators, int* which) const {
    return nextTokenAtAnyChar(position, StringArgument(separators), which, true);
}

P<IString> CString::nextTokenAnyChar(StringPosition& position, TCharList<unsigned int>& separators, int* which) const {
    return nextTokenAtAnyChar(position, StringArgument(separators), which, true);
}

// The position is the only state between calls, so a caller may change the separators or the case
// rule from one token to the next.
P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const wchar_t*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, false);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const char*>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, false);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& position, TStringList<String>& separators, int* which) const {
    return nextTokenAtAny(position, separators, which, false);
}

// A listed x also ends a token at X: "1X2" gives "1", then "2".
P<IString> CString::nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<wchar_t>& separators, int* which) const {
    return nextTokenAtAnyChar(position, StringArgument(separators), which, false);
}

P<IString> CString::nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<char>& separators, int* which) const {
    return nextTokenAtAnyChar(position, StringArgument(separators), which, false);
}

P<IString> CString::nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<unsigned int>& separators, int* which) const {
    return nextTokenAtAnyChar(position, StringArgument(separators), which, false);
}

} // namespace kivo
