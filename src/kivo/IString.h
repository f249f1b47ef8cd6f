// The one text interface of the library. Every string object answers it,
// whatever its encoding, kind or buffer mode; kivo::String reaches it through
// its -> operator. Strings never change after construction: operations that
// make text return a new object (or this one when nothing changes).
//
// A `const char*` argument is read as Latin-1 and a `const wchar_t*` argument
// as UTF-16, both up to their 0 terminator; a string argument is decoded from
// its own encoding. Texts compare by code point, never by encoding.
#pragma once

#include "kivo/IComparable.h"
#include "kivo/P.h"
#include "kivo/StringPosition.h"
#include "kivo/TCharList.h"
#include "kivo/TStringList.h"

#include <cstdint>

namespace kivo {

class ICharEncoding;
class String;

class IString : public virtual IComparable {
public:
    // --- positions and character access

    // {index, byte offset of character index}; -1 gives the end marker, an
    // index beyond the end {index, -1}, the length {length, byte length}.
    virtual StringPosition getPosition(int index) const = 0;
    virtual StringPosition movePosition(StringPosition position, int delta) const = 0;
    virtual bool canMoveBackwards() const = 0;
    // The character at position, moving position behind it; 0 at the end.
    virtual uint32_t nextChar(StringPosition& position) const = 0;
    // The character before position, moving position onto it; 0 at the start.
    virtual uint32_t previousChar(StringPosition& position) const = 0;
    virtual uint32_t charAt(int index) const = 0;
    // Reads at the byte offset only; the index is not looked at.
    virtual uint32_t charAt(StringPosition position) const = 0;
    virtual uint32_t charAtChecked(int index) const = 0;
    // 0 when the index is outside the string.
    virtual uint32_t charAtChecked(StringPosition position) const = 0;
    // Depends only on the code points, never on the encoding; never negative.
    virtual int hashCode() const = 0;

    // --- comparison by code point, as unsigned values: -1, 0 or 1. start is
    // where this string is read from (-1 or the end marker: nothing left);
    // maxLength limits the characters compared on both sides, -1 no limit.
    // The ignore-case forms compare lower-case-mapped code points.

    virtual int compare(const wchar_t* other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compare(const wchar_t* other, int start = 0, int maxLength = -1) const = 0;
    virtual int compare(const char* other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compare(const char* other, int start = 0, int maxLength = -1) const = 0;
    virtual int compare(const IString& other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compare(const IString& other, int start = 0, int maxLength = -1) const = 0;
    using IComparable::compare;

    virtual int compareIgnoreCase(const wchar_t* other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compareIgnoreCase(const wchar_t* other, int start = 0, int maxLength = -1) const = 0;
    virtual int compareIgnoreCase(const char* other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compareIgnoreCase(const char* other, int start = 0, int maxLength = -1) const = 0;
    virtual int compareIgnoreCase(const IString& other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compareIgnoreCase(const IString& other, int start = 0, int maxLength = -1) const = 0;

    // The C runtime's locale collation (wcscoll) of both texts as wide text,
    // its result unchanged. Here a `const char*` is read in the system code page.
    virtual int collate(const wchar_t* other) const = 0;
    virtual int collate(const char* other) const = 0;
    virtual int collate(const IString& other) const = 0;
    // collate of the toLowerCase copies.
    virtual int collateIgnoreCase(const wchar_t* other) const = 0;
    virtual int collateIgnoreCase(const char* other) const = 0;
    virtual int collateIgnoreCase(const IString& other) const = 0;

    virtual bool equals(const wchar_t* other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equals(const wchar_t* other, int start = 0, int maxLength = -1) const = 0;
    virtual bool equals(const char* other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equals(const char* other, int start = 0, int maxLength = -1) const = 0;
    virtual bool equals(const IString& other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equals(const IString& other, int start = 0, int maxLength = -1) const = 0;

    virtual bool equalsIgnoreCase(const wchar_t* other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equalsIgnoreCase(const wchar_t* other, int start = 0, int maxLength = -1) const = 0;
    virtual bool equalsIgnoreCase(const char* other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equalsIgnoreCase(const char* other, int start = 0, int maxLength = -1) const = 0;
    virtual bool equalsIgnoreCase(const IString& other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equalsIgnoreCase(const IString& other, int start = 0, int maxLength = -1) const = 0;

    // Every character of other matches from start on; an empty other always does.
    virtual bool startsWith(const wchar_t* other, StringPosition start) const = 0;
    virtual bool startsWith(const wchar_t* other, int start = 0) const = 0;
    virtual bool startsWith(const char* other, StringPosition start) const = 0;
    virtual bool startsWith(const char* other, int start = 0) const = 0;
    virtual bool startsWith(const IString& other, StringPosition start) const = 0;
    virtual bool startsWith(const IString& other, int start = 0) const = 0;

    virtual bool startsWithIgnoreCase(const wchar_t* other, StringPosition start) const = 0;
    virtual bool startsWithIgnoreCase(const wchar_t* other, int start = 0) const = 0;
    virtual bool startsWithIgnoreCase(const char* other, StringPosition start) const = 0;
    virtual bool startsWithIgnoreCase(const char* other, int start = 0) const = 0;
    virtual bool startsWithIgnoreCase(const IString& other, StringPosition start) const = 0;
    virtual bool startsWithIgnoreCase(const IString& other, int start = 0) const = 0;

    virtual bool endsWith(const wchar_t* other) const = 0;
    virtual bool endsWith(const char* other) const = 0;
    virtual bool endsWith(const IString& other) const = 0;

    virtual bool endsWithIgnoreCase(const wchar_t* other) const = 0;
    virtual bool endsWithIgnoreCase(const char* other) const = 0;
    virtual bool endsWithIgnoreCase(const IString& other) const = 0;

    // --- searching: the position of the first character of what was found,
    // the end marker {-1,-1} when nothing is. Forward searches start at from
    // (the end marker: nothing is found, except an empty needle, found at from
    // itself); backward searches answer the last occurrence that starts at or
    // before from, -1 meaning from the end. which (may be null) receives the
    // index of the list entry found, -1 when none.

    virtual StringPosition indexOf(uint32_t codePoint, StringPosition from) const = 0;
    virtual StringPosition indexOf(uint32_t codePoint, int from = 0) const = 0;
    virtual StringPosition indexOf(const wchar_t* text, StringPosition from) const = 0;
    virtual StringPosition indexOf(const wchar_t* text, int from = 0) const = 0;
    virtual StringPosition indexOf(const char* text, StringPosition from) const = 0;
    virtual StringPosition indexOf(const char* text, int from = 0) const = 0;
    virtual StringPosition indexOf(const IString& text, StringPosition from) const = 0;
    virtual StringPosition indexOf(const IString& text, int from = 0) const = 0;

    virtual StringPosition indexOfIgnoreCase(uint32_t codePoint, StringPosition from) const = 0;
    virtual StringPosition indexOfIgnoreCase(uint32_t codePoint, int from = 0) const = 0;
    virtual StringPosition indexOfIgnoreCase(const wchar_t* text, StringPosition from) const = 0;
    virtual StringPosition indexOfIgnoreCase(const wchar_t* text, int from = 0) const = 0;
    virtual StringPosition indexOfIgnoreCase(const char* text, StringPosition from) const = 0;
    virtual StringPosition indexOfIgnoreCase(const char* text, int from = 0) const = 0;
    virtual StringPosition indexOfIgnoreCase(const IString& text, StringPosition from) const = 0;
    virtual StringPosition indexOfIgnoreCase(const IString& text, int from = 0) const = 0;

    // The earliest occurrence of any text; at one position the first in the list.
    virtual StringPosition indexOfAny(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAny(TStringList<const wchar_t*>& texts, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAny(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAny(TStringList<const char*>& texts, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAny(TStringList<String>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAny(TStringList<String>& texts, int from = 0, int* which = nullptr) const = 0;

    // The first character that belongs to the list.
    virtual StringPosition indexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyChar(TCharList<wchar_t>& characters, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyChar(TCharList<char>& characters, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyChar(TCharList<unsigned int>& characters, int from = 0, int* which = nullptr) const = 0;

    virtual StringPosition indexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyIgnoreCase(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyIgnoreCase(TStringList<const char*>& texts, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyIgnoreCase(TStringList<String>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyIgnoreCase(TStringList<String>& texts, int from = 0, int* which = nullptr) const = 0;

    virtual StringPosition indexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyCharIgnoreCase(TCharList<char>& characters, int from = 0, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition indexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, int from = 0, int* which = nullptr) const = 0;

    // Overlapping occurrences count: lastIndexOf of aa in aaaa is {2,2}.
    virtual StringPosition lastIndexOf(const wchar_t* text, StringPosition from) const = 0;
    virtual StringPosition lastIndexOf(const wchar_t* text, int from = -1) const = 0;
    virtual StringPosition lastIndexOf(const char* text, StringPosition from) const = 0;
    virtual StringPosition lastIndexOf(const char* text, int from = -1) const = 0;
    virtual StringPosition lastIndexOf(const IString& text, StringPosition from) const = 0;
    virtual StringPosition lastIndexOf(const IString& text, int from = -1) const = 0;
    virtual StringPosition lastIndexOf(uint32_t codePoint, StringPosition from) const = 0;
    virtual StringPosition lastIndexOf(uint32_t codePoint, int from = -1) const = 0;

    virtual StringPosition lastIndexOfIgnoreCase(const wchar_t* text, StringPosition from) const = 0;
    virtual StringPosition lastIndexOfIgnoreCase(const wchar_t* text, int from = -1) const = 0;
    virtual StringPosition lastIndexOfIgnoreCase(const char* text, StringPosition from) const = 0;
    virtual StringPosition lastIndexOfIgnoreCase(const char* text, int from = -1) const = 0;
    virtual StringPosition lastIndexOfIgnoreCase(const IString& text, StringPosition from) const = 0;
    virtual StringPosition lastIndexOfIgnoreCase(const IString& text, int from = -1) const = 0;
    virtual StringPosition lastIndexOfIgnoreCase(uint32_t codePoint, StringPosition from) const = 0;
    virtual StringPosition lastIndexOfIgnoreCase(uint32_t codePoint, int from = -1) const = 0;

    // The latest occurrence of any text; at one position the first in the list.
    virtual StringPosition lastIndexOfAny(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAny(TStringList<const wchar_t*>& texts, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAny(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAny(TStringList<const char*>& texts, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAny(TStringList<String>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAny(TStringList<String>& texts, int from = -1, int* which = nullptr) const = 0;

    virtual StringPosition lastIndexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyChar(TCharList<wchar_t>& characters, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyChar(TCharList<char>& characters, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyChar(TCharList<unsigned int>& characters, int from = -1, int* which = nullptr) const = 0;

    virtual StringPosition lastIndexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyIgnoreCase(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyIgnoreCase(TStringList<const char*>& texts, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyIgnoreCase(TStringList<String>& texts, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyIgnoreCase(TStringList<String>& texts, int from = -1, int* which = nullptr) const = 0;

    virtual StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, int from = -1, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const = 0;
    virtual StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, int from = -1, int* which = nullptr) const = 0;

    // --- substrings: slices that borrow this string's buffer and keep it alive.
    // An end of {-1,-1} (or -1) means the end of the string.

    virtual P<IString> subString(StringPosition begin, StringPosition end) const = 0;
    virtual P<IString> subString(int begin, int end) const = 0;

    // --- building: always a new string with a buffer of its own. It keeps
    // this string's encoding unless that cannot hold an inserted character:
    // then the result is UTF-8. A value above U+10FFFF that would need the
    // switch raises CInvalidArgError, since not even UTF-8 holds it.

    virtual P<IString> append(const wchar_t* text) const = 0;
    virtual P<IString> append(const char* text) const = 0;
    virtual P<IString> append(const IString& text) const = 0;
    virtual P<IString> prepend(const wchar_t* text) const = 0;
    virtual P<IString> prepend(const char* text) const = 0;
    virtual P<IString> prepend(const IString& text) const = 0;
    // count characters from at replaced by text; count 0 inserts, -1 replaces to the end.
    virtual P<IString> replaceRange(StringPosition at, int count, const wchar_t* text) const = 0;
    virtual P<IString> replaceRange(int at, int count, const wchar_t* text) const = 0;
    virtual P<IString> replaceRange(StringPosition at, int count, const char* text) const = 0;
    virtual P<IString> replaceRange(int at, int count, const char* text) const = 0;
    virtual P<IString> replaceRange(StringPosition at, int count, const IString& text) const = 0;
    virtual P<IString> replaceRange(int at, int count, const IString& text) const = 0;

    // --- tokens: the slice from position up to the next separator, position
    // moved behind it; after the last token position is the end marker, and
    // at the end marker the answer is null. An empty separator text never
    // separates: the rest of the string is one token.

    virtual P<IString> nextToken(StringPosition& position, const wchar_t* separator) const = 0;
    virtual P<IString> nextToken(StringPosition& position, const char* separator) const = 0;
    virtual P<IString> nextToken(StringPosition& position, const IString& separator) const = 0;
    virtual P<IString> nextToken(StringPosition& position, uint32_t separator) const = 0;

    virtual P<IString> nextTokenIgnoreCase(StringPosition& position, const wchar_t* separator) const = 0;
    virtual P<IString> nextTokenIgnoreCase(StringPosition& position, const char* separator) const = 0;
    virtual P<IString> nextTokenIgnoreCase(StringPosition& position, const IString& separator) const = 0;
    virtual P<IString> nextTokenIgnoreCase(StringPosition& position, uint32_t separator) const = 0;

    // which: the separator that ended the token, -1 at the end of the string.
    virtual P<IString> nextTokenAny(StringPosition& position, TStringList<const wchar_t*>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAny(StringPosition& position, TStringList<const char*>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAny(StringPosition& position, TStringList<String>& separators, int* which = nullptr) const = 0;

    virtual P<IString> nextTokenAnyChar(StringPosition& position, TCharList<wchar_t>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyChar(StringPosition& position, TCharList<char>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyChar(StringPosition& position, TCharList<unsigned int>& separators, int* which = nullptr) const = 0;

    virtual P<IString> nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const wchar_t*>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const char*>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyIgnoreCase(StringPosition& position, TStringList<String>& separators, int* which = nullptr) const = 0;

    virtual P<IString> nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<wchar_t>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<char>& separators, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<unsigned int>& separators, int* which = nullptr) const = 0;

    // --- counting, left to right without overlaps; an empty text counts 0.

    virtual int count(const wchar_t* text) const = 0;
    virtual int count(const char* text) const = 0;
    virtual int count(const IString& text) const = 0;
    virtual int count(uint32_t codePoint) const = 0;

    virtual int countIgnoreCase(const wchar_t* text) const = 0;
    virtual int countIgnoreCase(const char* text) const = 0;
    virtual int countIgnoreCase(const IString& text) const = 0;
    virtual int countIgnoreCase(uint32_t codePoint) const = 0;

    // At each step the earliest text of the list (the first on a tie).
    virtual int countAny(TStringList<const wchar_t*>& texts) const = 0;
    virtual int countAny(TStringList<const char*>& texts) const = 0;
    virtual int countAny(TStringList<String>& texts) const = 0;

    // The characters that belong to the list.
    virtual int countAnyChar(TCharList<wchar_t>& characters) const = 0;
    virtual int countAnyChar(TCharList<char>& characters) const = 0;
    virtual int countAnyChar(TCharList<unsigned int>& characters) const = 0;

    virtual int countAnyIgnoreCase(TStringList<const wchar_t*>& texts) const = 0;
    virtual int countAnyIgnoreCase(TStringList<const char*>& texts) const = 0;
    virtual int countAnyIgnoreCase(TStringList<String>& texts) const = 0;

    virtual int countAnyCharIgnoreCase(TCharList<wchar_t>& characters) const = 0;
    virtual int countAnyCharIgnoreCase(TCharList<char>& characters) const = 0;
    virtual int countAnyCharIgnoreCase(TCharList<unsigned int>& characters) const = 0;

    // --- trimming: a slice without the given characters at the ends (a
    // list's count of -1 is measured and written back); the empty Latin-1
    // string when nothing remains.

    virtual P<IString> trim(uint32_t codePoint) const = 0;
    virtual P<IString> trimIgnoreCase(uint32_t codePoint) const = 0;
    virtual P<IString> trimStart(uint32_t codePoint) const = 0;
    virtual P<IString> trimStartIgnoreCase(uint32_t codePoint) const = 0;
    virtual P<IString> trimEnd(uint32_t codePoint) const = 0;
    virtual P<IString> trimEndIgnoreCase(uint32_t codePoint) const = 0;
    virtual P<IString> trim(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trim(TCharList<char>& characters) const = 0;
    virtual P<IString> trim(TCharList<unsigned int>& characters) const = 0;
    virtual P<IString> trimIgnoreCase(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trimIgnoreCase(TCharList<char>& characters) const = 0;
    virtual P<IString> trimIgnoreCase(TCharList<unsigned int>& characters) const = 0;
    virtual P<IString> trimStart(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trimStart(TCharList<char>& characters) const = 0;
    virtual P<IString> trimStart(TCharList<unsigned int>& characters) const = 0;
    virtual P<IString> trimStartIgnoreCase(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trimStartIgnoreCase(TCharList<char>& characters) const = 0;
    virtual P<IString> trimStartIgnoreCase(TCharList<unsigned int>& characters) const = 0;
    virtual P<IString> trimEnd(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trimEnd(TCharList<char>& characters) const = 0;
    virtual P<IString> trimEnd(TCharList<unsigned int>& characters) const = 0;
    virtual P<IString> trimEndIgnoreCase(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trimEndIgnoreCase(TCharList<char>& characters) const = 0;
    virtual P<IString> trimEndIgnoreCase(TCharList<unsigned int>& characters) const = 0;

    // --- replacing every occurrence, left to right, never overlapping; this
    // very object when nothing matches (also for an empty search text, which
    // never matches). The replacement is inserted as it is, also by the
    // ignore-case forms, under the encoding rules of building.

    virtual P<IString> replace(const wchar_t* search, const wchar_t* replacement) const = 0;
    virtual P<IString> replace(const char* search, const char* replacement) const = 0;
    virtual P<IString> replace(const IString& search, const IString& replacement) const = 0;
    virtual P<IString> replace(uint32_t search, uint32_t replacement) const = 0;

    virtual P<IString> replaceIgnoreCase(const wchar_t* search, const wchar_t* replacement) const = 0;
    virtual P<IString> replaceIgnoreCase(const char* search, const char* replacement) const = 0;
    virtual P<IString> replaceIgnoreCase(const IString& search, const IString& replacement) const = 0;
    virtual P<IString> replaceIgnoreCase(uint32_t search, uint32_t replacement) const = 0;

    // At each step the earliest text of the list (the first on a tie).
    virtual P<IString> replaceAny(TStringList<const wchar_t*>& search, const wchar_t* replacement) const = 0;
    virtual P<IString> replaceAny(TStringList<const char*>& search, const char* replacement) const = 0;
    virtual P<IString> replaceAny(TStringList<String>& search, const IString& replacement) const = 0;

    // Every character that belongs to the list.
    virtual P<IString> replaceAnyChar(TCharList<wchar_t>& search, const IString& replacement) const = 0;
    virtual P<IString> replaceAnyChar(TCharList<char>& search, const IString& replacement) const = 0;
    virtual P<IString> replaceAnyChar(TCharList<unsigned int>& search, const IString& replacement) const = 0;
    virtual P<IString> replaceAnyChar(TCharList<wchar_t>& search, uint32_t replacement) const = 0;
    virtual P<IString> replaceAnyChar(TCharList<char>& search, uint32_t replacement) const = 0;
    virtual P<IString> replaceAnyChar(TCharList<unsigned int>& search, uint32_t replacement) const = 0;

    virtual P<IString> replaceAnyIgnoreCase(TStringList<const wchar_t*>& search, const wchar_t* replacement) const = 0;
    virtual P<IString> replaceAnyIgnoreCase(TStringList<const char*>& search, const char* replacement) const = 0;
    virtual P<IString> replaceAnyIgnoreCase(TStringList<String>& search, const IString& replacement) const = 0;

    virtual P<IString> replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, const IString& replacement) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(TCharList<char>& search, const IString& replacement) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, const IString& replacement) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, uint32_t replacement) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(TCharList<char>& search, uint32_t replacement) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, uint32_t replacement) const = 0;

    // --- case conversion through the simple Unicode case maps (not the
    // locale): this very object when no character changes. A mapped character
    // that this string's encoding cannot hold keeps its own bytes; Latin-1
    // writes "?" for a mapped character above U+00FF.

    virtual P<IString> toLowerCase() const = 0;
    virtual P<IString> toUpperCase() const = 0;

    // --- accessors

    virtual bool isNull() const = 0;
    virtual uint32_t getEncodingId() const = 0;
    virtual bool hasEncoding(uint32_t id) const = 0;
    virtual P<ICharEncoding> getEncoding() const = 0;
    // Number of characters (code points).
    virtual int getLength() const = 0;
    virtual bool isEmpty() const = 0;
    // An encoded 0 follows the data.
    virtual bool isTerminated() const = 0;
    // This string when terminated, else a terminated copy in the same encoding.
    virtual P<IString> toTerminated() const = 0;
    // The first encoded byte (for UTF-16 kinds: the first unit).
    virtual const void* getData() const = 0;
    // Bytes of the text, terminator excluded.
    virtual int getByteLength() const = 0;
};

} // namespace kivo
