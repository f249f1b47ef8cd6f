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

#include <cstdint>

namespace kivo {

class ICharEncoding;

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

    // --- comparison (by code point; -1, 0 or 1). maxLength -1: no limit.

    virtual int compare(const wchar_t* other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compare(const wchar_t* other, int start = 0, int maxLength = -1) const = 0;
    virtual int compare(const char* other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compare(const char* other, int start = 0, int maxLength = -1) const = 0;
    virtual int compare(const IString& other, StringPosition start, int maxLength = -1) const = 0;
    virtual int compare(const IString& other, int start = 0, int maxLength = -1) const = 0;
    using IComparable::compare;

    virtual bool equals(const wchar_t* other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equals(const wchar_t* other, int start = 0, int maxLength = -1) const = 0;
    virtual bool equals(const char* other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equals(const char* other, int start = 0, int maxLength = -1) const = 0;
    virtual bool equals(const IString& other, StringPosition start, int maxLength = -1) const = 0;
    virtual bool equals(const IString& other, int start = 0, int maxLength = -1) const = 0;

    virtual bool startsWith(const wchar_t* other, StringPosition start) const = 0;
    virtual bool startsWith(const wchar_t* other, int start = 0) const = 0;
    virtual bool startsWith(const char* other, StringPosition start) const = 0;
    virtual bool startsWith(const char* other, int start = 0) const = 0;
    virtual bool startsWith(const IString& other, StringPosition start) const = 0;
    virtual bool startsWith(const IString& other, int start = 0) const = 0;

    virtual bool endsWith(const wchar_t* other) const = 0;
    virtual bool endsWith(const char* other) const = 0;
    virtual bool endsWith(const IString& other) const = 0;

    // --- substrings: slices that borrow this string's buffer and keep it alive.
    // An end of {-1,-1} (or -1) means the end of the string.

    virtual P<IString> subString(StringPosition begin, StringPosition end) const = 0;
    virtual P<IString> subString(int begin, int end) const = 0;

    // --- building: always a new string with a buffer of its own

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

    // --- trimming: a slice without the given characters at the ends (a
    // list's count of -1 is measured and written back); the empty Latin-1
    // string when nothing remains.

    virtual P<IString> trim(uint32_t codePoint) const = 0;
    virtual P<IString> trimStart(uint32_t codePoint) const = 0;
    virtual P<IString> trimEnd(uint32_t codePoint) const = 0;
    virtual P<IString> trim(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trim(TCharList<char>& characters) const = 0;
    virtual P<IString> trim(TCharList<unsigned int>& characters) const = 0;
    virtual P<IString> trimStart(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trimStart(TCharList<char>& characters) const = 0;
    virtual P<IString> trimStart(TCharList<unsigned int>& characters) const = 0;
    virtual P<IString> trimEnd(TCharList<wchar_t>& characters) const = 0;
    virtual P<IString> trimEnd(TCharList<char>& characters) const = 0;
    virtual P<IString> trimEnd(TCharList<unsigned int>& characters) const = 0;

    // --- replacing every occurrence, left to right, never overlapping; this
    // very object when nothing matches (also for an empty search text).

    virtual P<IString> replace(const wchar_t* search, const wchar_t* replacement) const = 0;
    virtual P<IString> replace(const char* search, const char* replacement) const = 0;
    virtual P<IString> replace(const IString& search, const IString& replacement) const = 0;
    virtual P<IString> replace(uint32_t search, uint32_t replacement) const = 0;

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
