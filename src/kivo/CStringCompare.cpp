// CString: comparing, equality, prefixes and suffixes, collation.
#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/CCharacterTables.h"
#include "kivo/Cast.h"
#include "kivo/String.h"
#include "kivo/StringArgument.h"

#include <cwchar>
#include <typeinfo>

namespace kivo {

// --- comparison

namespace {

// Raw code points first; the case map is looked up only where they differ.
template <bool kIgnoreCase>
int compareReaders(CCharReader& self, CCharReader& other, int maxLength, bool prefixOnly) {
    // Returns -1, 0 or 1 as self sorts before, equal to or after other. Neither reader is rewound
    // here, so reading starts wherever they stand.
    uint32_t mine;
    uint32_t theirs;
    for (int i = 0;; ++i) {
        // Checked before reading, so a limit of 0 makes any two texts equal and no character
        // beyond the limit affects the result. -1 means no limit.
        if (maxLength != -1 && i >= maxLength)
            return 0;
        // other is read first because its end decides the prefix case. With self "abc" and other
        // "ab", two characters match and then other ends: 0 for a prefix test, otherwise 1, as
        // self still has "c".
        if (!other.next(theirs)) {
            if (prefixOnly)
                return 0;
            return self.next(mine) ? 1 : 0;
        }
        // self ended while other had a character left, so the shorter text sorts first. This also
        // makes a prefix test fail when self is too short.
        if (!self.next(mine))
            return -1;
        if (mine != theirs) {
            if (kIgnoreCase) {
                // Both sides are folded, and the folded values then decide the order too. "_"
                // (0x5F) sorts after "A" (0x41) when case counts, but before it here, as "A"
                // becomes "a" (0x61).
                mine = CCharacterTables::toLower(mine);
                theirs = CCharacterTables::toLower(theirs);
                if (mine == theirs)
                    continue;
            }
            // The order is that of the code point numbers and knows nothing of language rules;
            // collate is there for those.
            return mine < theirs ? -1 : 1;
        }
    }
}

} // namespace

// Makes a start position fit for a CCharReader. A start that cannot be used acts like the end of
// the text, so comparing from there is comparing with an empty string: 0 against an empty text and
// -1 against a longer one, if maxLength is not 0.
StringPosition CString::readStart(StringPosition start) const {
    // The end marker, and positions outside the text, leave nothing to read.
    if (start.isEnd() || start.byteOffset < 0 || start.byteOffset > m_byteLength ||
        start.charIndex > m_charCount)
        return StringPosition{m_charCount, m_byteLength};
    return start;
}

// start applies to this string alone, while other is read from its own current position. maxLength
// counts characters, not bytes, so texts in different encodings can be compared.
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

// Adds a quick length test in front of the comparison. It applies just without a limit: with
// maxLength 3, "abc" equals "abcdef" although the other text is longer.
bool CString::equalsWith(CCharReader& other, StringPosition start, int maxLength,
                         bool caseSensitive) const {
    // A text known to be longer than what is left cannot be equal.
    if (maxLength == -1 && other.getKnownTotal() != -1) {
        // readStart is applied here as well, so that an unusable start gives 0 characters left and
        // not a wrong difference. A known total of -1 means the length is not known, and then the
        // comparison itself has to find out.
        int left = m_charCount - readStart(start).charIndex;
        if (other.getKnownTotal() > left)
            return false;
    }
    return compareWith(other, start, maxLength, false, caseSensitive) == 0;
}

// Compares the last n characters, where n is the length of other. For "report.txt" and ".txt" the
// comparison starts at 10 - 4 = 6. An empty text gives true, since a limit of 0 compares nothing.
bool CString::endsWithText(CCharReader& other, bool caseSensitive) const {
    int n = other.getTotal();
    // Keeps the index passed to getPosition below from becoming negative.
    if (n > m_charCount)
        return false;
    return compareWith(other, getPosition(m_charCount - n), n, false, caseSensitive) == 0;
}

// Orders a string among objects of any kind: strings by their text with case counting, null before
// each string, and other types by type.
int32_t CString::compare(const IBase* other) const {
    IString* text = cast<IString>(other);
    if (text) {
        P<IString> keep(text);
        return compare(*text, 0, -1);
    }
    // Has to come before typeid, which throws std::bad_typeid for a dereferenced null pointer.
    if (!other)
        return 1;
    // The order of type_info is left to the implementation and can change from one run to the
    // next, so it suits sorting in memory but not stored data. 0 is not possible here: an object
    // that is not a string does not compare as equal.
    return typeid(*this).before(typeid(*other)) ? -1 : 1;
}

int CString::compare(const wchar_t* other, StringPosition start, int maxLength) const {
    return compareWith(StringArgument(other), start, maxLength, false);
}

// The index forms look up the byte offset with getPosition and then join the StringPosition form,
// so both give the same result for the same place.
int CString::compare(const wchar_t* other, int start, int maxLength) const {
    return compare(other, getPosition(start), maxLength);
}

int CString::compare(const char* other, StringPosition start, int maxLength) const {
    return compareWith(StringArgument(other), start, maxLength, false);
}

int CString::compare(const char* other, int start, int maxLength) const {
    return compare(other, getPosition(start), maxLength);
}

int CString::compare(const IString& other, StringPosition start, int maxLength) const {
    return compareWith(StringArgument(other), start, maxLength, false);
}

int CString::compare(const IString& other, int start, int maxLength) const {
    return compare(other, getPosition(start), maxLength);
}

int CString::compareIgnoreCase(const wchar_t* other, StringPosition start, int maxLength) const {
    return compareWithIgnoreCase(StringArgument(other), start, maxLength, false);
}

int CString::compareIgnoreCase(const wchar_t* other, int start, int maxLength) const {
    return compareIgnoreCase(other, getPosition(start), maxLength);
}

int CString::compareIgnoreCase(const char* other, StringPosition start, int maxLength) const {
    return compareWithIgnoreCase(StringArgument(other), start, maxLength, false);
}

int CString::compareIgnoreCase(const char* other, int start, int maxLength) const {
    return compareIgnoreCase(other, getPosition(start), maxLength);
}

int CString::compareIgnoreCase(const IString& other, StringPosition start, int maxLength) const {
    return compareWithIgnoreCase(StringArgument(other), start, maxLength, false);
}

int CString::compareIgnoreCase(const IString& other, int start, int maxLength) const {
    return compareIgnoreCase(other, getPosition(start), maxLength);
}

// Equality covers everything from start on unless maxLength limits it: "hello world" from 6 equals
// "world", but from 0 equals "hello" just with a limit of 5.
bool CString::equals(const wchar_t* other, StringPosition start, int maxLength) const {
    return equalsWith(StringArgument(other), start, maxLength, true);
}

bool CString::equals(const wchar_t* other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equals(const char* other, StringPosition start, int maxLength) const {
    return equalsWith(StringArgument(other), start, maxLength, true);
}

bool CString::equals(const char* other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equals(const IString& other, StringPosition start, int maxLength) const {
    return equalsWith(StringArgument(other), start, maxLength, true);
}

bool CString::equals(const IString& other, int start, int maxLength) const {
    return equals(other, getPosition(start), maxLength);
}

bool CString::equalsIgnoreCase(const wchar_t* other, StringPosition start, int maxLength) const {
    return equalsWith(StringArgument(other), start, maxLength, false);
}

bool CString::equalsIgnoreCase(const wchar_t* other, int start, int maxLength) const {
    return equalsIgnoreCase(other, getPosition(start), maxLength);
}

bool CString::equalsIgnoreCase(const char* other, StringPosition start, int maxLength) const {
    return equalsWith(StringArgument(other), start, maxLength, false);
}

bool CString::equalsIgnoreCase(const char* other, int start, int maxLength) const {
    return equalsIgnoreCase(other, getPosition(start), maxLength);
}

bool CString::equalsIgnoreCase(const IString& other, StringPosition start, int maxLength) const {
    return equalsWith(StringArgument(other), start, maxLength, false);
}

bool CString::equalsIgnoreCase(const IString& other, int start, int maxLength) const {
    return equalsIgnoreCase(other, getPosition(start), maxLength);
}

// No limit is needed, as the prefix test stops where other ends. An empty other is therefore a
// prefix at any start, even at the end of the text.
bool CString::startsWith(const wchar_t* other, StringPosition start) const {
    return compareWith(StringArgument(other), start, -1, true) == 0;
}

bool CString::startsWith(const wchar_t* other, int start) const {
    return startsWith(other, getPosition(start));
}

bool CString::startsWith(const char* other, StringPosition start) const {
    return compareWith(StringArgument(other), start, -1, true) == 0;
}

bool CString::startsWith(const char* other, int start) const {
    return startsWith(other, getPosition(start));
}

bool CString::startsWith(const IString& other, StringPosition start) const {
    return compareWith(StringArgument(other), start, -1, true) == 0;
}

bool CString::startsWith(const IString& other, int start) const {
    return startsWith(other, getPosition(start));
}

// Characters are folded one by one, so a prefix matches if it has the same number of characters
// and they differ at most in case.
bool CString::startsWithIgnoreCase(const wchar_t* other, StringPosition start) const {
    return compareWithIgnoreCase(StringArgument(other), start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const wchar_t* other, int start) const {
    return startsWithIgnoreCase(other, getPosition(start));
}

bool CString::startsWithIgnoreCase(const char* other, StringPosition start) const {
    return compareWithIgnoreCase(StringArgument(other), start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const char* other, int start) const {
    return startsWithIgnoreCase(other, getPosition(start));
}

bool CString::startsWithIgnoreCase(const IString& other, StringPosition start) const {
    return compareWithIgnoreCase(StringArgument(other), start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const IString& other, int start) const {
    return startsWithIgnoreCase(other, getPosition(start));
}

bool CString::endsWith(const wchar_t* other) const {
    return endsWithText(StringArgument(other), true);
}

bool CString::endsWith(const char* other) const {
    return endsWithText(StringArgument(other), true);
}

bool CString::endsWith(const IString& other) const {
    return endsWithText(StringArgument(other), true);
}

bool CString::endsWithIgnoreCase(const wchar_t* other) const {
    return endsWithText(StringArgument(other), false);
}

bool CString::endsWithIgnoreCase(const char* other) const {
    return endsWithText(StringArgument(other), false);
}

bool CString::endsWithIgnoreCase(const IString& other) const {
    return endsWithText(StringArgument(other), false);
}

// --- collation: the C runtime's, over terminated wide copies

namespace {

// The pointer leads into the string's own data, so the String passed in must stay alive as long as
// the pointer is used.
const wchar_t* wideData(const String& wide) {
    return static_cast<const wchar_t*>(wide->getData());
}

// Makes a String from a const reference so that it can go to String::toWChar; the const_cast is
// there for the type alone, as the collation code just reads the text.
String handle(const IString& string) {
    return String(const_cast<IString*>(&string));
}

} // namespace

// other goes straight to wcscoll and must be a valid, terminated wide text. The order follows the
// LC_COLLATE category of the current C locale, and just the sign of the result has a meaning, in
// contrast to the -1, 0 and 1 of compare.
int CString::collate(const wchar_t* other) const {
    String mine = String::toWChar(handle(*this));
    return std::wcscoll(wideData(mine), other);
}

int CString::collate(const char* other) const {
    // Unlike the other `const char*` arguments, code-page text.
    return collate(*String(other));
}

// Both copies are named locals, so that the two pointers stay valid during the call. wcscoll stops
// at the first zero character, and text behind it does not count.
int CString::collate(const IString& other) const {
    String mine = String::toWChar(handle(*this));
    String theirs = String::toWChar(handle(other));
    return std::wcscoll(wideData(mine), wideData(theirs));
}

// Goes through a String because the argument has to be lowercased as well, which the IString form
// does for both sides.
int CString::collateIgnoreCase(const wchar_t* other) const {
    return collateIgnoreCase(*String(other));
}

int CString::collateIgnoreCase(const char* other) const {
    return collateIgnoreCase(*String(other));
}

// Lowercases both texts and collates the results, so "Zebra" and "zebra" give 0. Lowercasing just
// one side would leave capitals in the other to affect the order.
int CString::collateIgnoreCase(const IString& other) const {
    String mine(toLowerCase());
    String theirs(other.toLowerCase());
    return mine->collate(*theirs);
}

} // namespace kivo
