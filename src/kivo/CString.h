// The single implementation of IString: a buffer of encoded bytes and the
// counted encoding that gives them their meaning. The string kinds bind it to
// one encoding each; slices borrow a parent's buffer.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ICharEncoding.h"
#include "kivo/IString.h"
#include "kivo/P.h"

namespace kivo {

// A declaration is enough, as the reader is only passed by reference in this header.
class CCharReader;

// The public operations declared here are const, and those that change text return a P<IString>
// instead of touching this object. The virtual IString base gives a derived class a single IString
// part, even if it also inherits that interface by another path.
class CString : public CObject, public virtual IString {
public:
    // The constructors take the mode as a plain int, and setUp treats every value other than
    // kAdopt and kBorrow as kCopy. With kBorrow the caller must keep the buffer alive and
    // unchanged for as long as the string uses it.
    enum BufferMode : int {
        kCopy = 0,    // own terminated copy of the bytes
        kAdopt = 1,   // takes a new[] buffer and frees it with delete[]
        kBorrow = 2,  // points at the caller's buffer, never frees it
    };

    // byteLength -1 measures up to the encoded 0, charCount -1 counts.
    CString(const void* data, int byteLength, int charCount, bool terminated,
            ICharEncoding* encoding, int mode);
    // The result is an owned, terminated copy whatever the buffer mode of other was. A class
    // derived from CString constructs the virtual IString base itself.
    CString(const CString& other);
    // Latin-1 text; length -1 measures and marks the string terminated.
    CString(const char* text, int length, int mode);
    // UTF-16 text; length in units, -1 measures and marks the string terminated.
    CString(const wchar_t* text, int length, int mode);
    // source re-encoded in target; characters the target cannot hold are left out.
    CString(const IString& source, ICharEncoding* target);
    // Frees the buffer only if this string owns it; the encoding's count is released by its P
    // member.
    ~CString() override;

    // Counts characters from the start of the text, so its cost can grow with index. Code that
    // steps through a text does better to keep a StringPosition and move it.
    StringPosition getPosition(int index) const override;
    // A position pairs a character index with a byte offset and is only good for the string it
    // came from: the same index has another offset in another encoding.
    StringPosition movePosition(StringPosition position, int delta) const override;
    // Ask this before calling previousChar, which throws CMethodNotImplementedError when the
    // answer is false.
    bool canMoveBackwards() const override;
    // Returns the character at position and then steps over it. Since 0 is returned both at the
    // end and for a U+0000 in the text, a loop should watch whether position moved, not only the
    // result.
    uint32_t nextChar(StringPosition& position) const override;
    // Steps back first and returns the character it stepped over, so nextChar followed by
    // previousChar at the same place gives the same character and restores position.
    uint32_t previousChar(StringPosition& position) const override;
    // 0 means that nothing could be read there, but also a U+0000 in the text. In a loop over all
    // indices each call searches from the start again; nextChar avoids that.
    uint32_t charAt(int index) const override;
    uint32_t charAt(StringPosition position) const override;
    // Unlike charAt it also refuses an index at or beyond getLength, which matters when the buffer
    // holds more characters than the string counts.
    uint32_t charAtChecked(int index) const override;
    uint32_t charAtChecked(StringPosition position) const override;
    // Built from code points, so the same text gives the same hash in UTF-8 and in UTF-16. Any
    // change to equality or to the hash must keep equal strings on equal hashes.
    int hashCode() const override;

    // In these families the StringPosition form has no default for start. A call with the text
    // alone therefore picks the int form and is not ambiguous. start is a place in this string,
    // not in other.
    int compare(const wchar_t* other, StringPosition start, int maxLength = -1) const override;
    int compare(const wchar_t* other, int start = 0, int maxLength = -1) const override;
    int compare(const char* other, StringPosition start, int maxLength = -1) const override;
    int compare(const char* other, int start = 0, int maxLength = -1) const override;
    int compare(const IString& other, StringPosition start, int maxLength = -1) const override;
    int compare(const IString& other, int start = 0, int maxLength = -1) const override;
    // Takes a pointer to any IBase, which need not be a string, whereas the text forms take a
    // reference. A caller that wants the text compared should pass the string itself and not its
    // address.
    int32_t compare(const IBase* other) const override;
    // Case is ignored by comparing lower-case-mapped code points: 'A', 0x41, and 'a', 0x61, both
    // become 0x61. Neither string is changed.
    int compareIgnoreCase(const wchar_t* other, StringPosition start, int maxLength = -1) const override;
    int compareIgnoreCase(const wchar_t* other, int start = 0, int maxLength = -1) const override;
    int compareIgnoreCase(const char* other, StringPosition start, int maxLength = -1) const override;
    int compareIgnoreCase(const char* other, int start = 0, int maxLength = -1) const override;
    int compareIgnoreCase(const IString& other, StringPosition start, int maxLength = -1) const override;
    int compareIgnoreCase(const IString& other, int start = 0, int maxLength = -1) const override;
    // There is no start and no maximum length here; to collate a part of a text, take it with
    // subString first.
    int collate(const wchar_t* other) const override;
    int collate(const char* other) const override;
    int collate(const IString& other) const override;
    int collateIgnoreCase(const wchar_t* other) const override;
    int collateIgnoreCase(const char* other) const override;
    int collateIgnoreCase(const IString& other) const override;
    // Answers only whether the texts match, so it gives no order; sorting needs compare or
    // collate.
    bool equals(const wchar_t* other, StringPosition start, int maxLength = -1) const override;
    bool equals(const wchar_t* other, int start = 0, int maxLength = -1) const override;
    bool equals(const char* other, StringPosition start, int maxLength = -1) const override;
    bool equals(const char* other, int start = 0, int maxLength = -1) const override;
    bool equals(const IString& other, StringPosition start, int maxLength = -1) const override;
    bool equals(const IString& other, int start = 0, int maxLength = -1) const override;
    bool equalsIgnoreCase(const wchar_t* other, StringPosition start, int maxLength = -1) const override;
    bool equalsIgnoreCase(const wchar_t* other, int start = 0, int maxLength = -1) const override;
    bool equalsIgnoreCase(const char* other, StringPosition start, int maxLength = -1) const override;
    bool equalsIgnoreCase(const char* other, int start = 0, int maxLength = -1) const override;
    bool equalsIgnoreCase(const IString& other, StringPosition start, int maxLength = -1) const override;
    bool equalsIgnoreCase(const IString& other, int start = 0, int maxLength = -1) const override;
    // There is no maxLength, as the whole of other sets how much is looked at. start moves the
    // place in this string where the prefix is expected: "xab" starts with "ab" at index 1.
    bool startsWith(const wchar_t* other, StringPosition start) const override;
    bool startsWith(const wchar_t* other, int start = 0) const override;
    bool startsWith(const char* other, StringPosition start) const override;
    bool startsWith(const char* other, int start = 0) const override;
    bool startsWith(const IString& other, StringPosition start) const override;
    bool startsWith(const IString& other, int start = 0) const override;
    bool startsWithIgnoreCase(const wchar_t* other, StringPosition start) const override;
    bool startsWithIgnoreCase(const wchar_t* other, int start = 0) const override;
    bool startsWithIgnoreCase(const char* other, StringPosition start) const override;
    bool startsWithIgnoreCase(const char* other, int start = 0) const override;
    bool startsWithIgnoreCase(const IString& other, StringPosition start) const override;
    bool startsWithIgnoreCase(const IString& other, int start = 0) const override;
    // No position is needed, since the end of this string fixes where other has to lie.
    bool endsWith(const wchar_t* other) const override;
    bool endsWith(const char* other) const override;
    bool endsWith(const IString& other) const override;
    bool endsWithIgnoreCase(const wchar_t* other) const override;
    bool endsWithIgnoreCase(const char* other) const override;
    bool endsWithIgnoreCase(const IString& other) const override;

    // The result is a StringPosition and not a bare index, so it can go straight into subString,
    // movePosition or a further search without counting characters again. Test it with isEnd
    // before using its offset.
    StringPosition indexOf(uint32_t codePoint, StringPosition from) const override;
    // A literal 0 as the first argument is ambiguous, since it converts to uint32_t as readily as
    // to a null pointer; 0u selects this form. Where char is signed, '\xE9' arrives as 0xFFFFFFE9
    // and not as 0xE9, so cast such a value to unsigned char first.
    StringPosition indexOf(uint32_t codePoint, int from = 0) const override;
    StringPosition indexOf(const wchar_t* text, StringPosition from) const override;
    StringPosition indexOf(const wchar_t* text, int from = 0) const override;
    StringPosition indexOf(const char* text, StringPosition from) const override;
    StringPosition indexOf(const char* text, int from = 0) const override;
    StringPosition indexOf(const IString& text, StringPosition from) const override;
    StringPosition indexOf(const IString& text, int from = 0) const override;
    // Same parameters as indexOf. Ignoring case applies to the text and to what is sought alike,
    // so the caller need not map either of them.
    StringPosition indexOfIgnoreCase(uint32_t codePoint, StringPosition from) const override;
    StringPosition indexOfIgnoreCase(uint32_t codePoint, int from = 0) const override;
    StringPosition indexOfIgnoreCase(const wchar_t* text, StringPosition from) const override;
    StringPosition indexOfIgnoreCase(const wchar_t* text, int from = 0) const override;
    StringPosition indexOfIgnoreCase(const char* text, StringPosition from) const override;
    StringPosition indexOfIgnoreCase(const char* text, int from = 0) const override;
    StringPosition indexOfIgnoreCase(const IString& text, StringPosition from) const override;
    StringPosition indexOfIgnoreCase(const IString& text, int from = 0) const override;
    // The lists are taken by non-const reference, so a temporary list does not bind and the caller
    // needs a named one. Virtual functions cannot be templates, which is why each element type has
    // its own overload.
    StringPosition indexOfAny(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAny(TStringList<const wchar_t*>& texts, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAny(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAny(TStringList<const char*>& texts, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAny(TStringList<String>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAny(TStringList<String>& texts, int from = 0, int* which = nullptr) const override;
    // Here each list element is a single character, not a text. The wchar_t and char lists carry
    // narrower elements; code points above 0xFFFF need the unsigned int list.
    StringPosition indexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyChar(TCharList<wchar_t>& characters, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyChar(TCharList<char>& characters, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyChar(TCharList<unsigned int>& characters, int from = 0, int* which = nullptr) const override;
    // which, where given, is an index into the list and not into the text, so the order of the
    // list matters to a caller that acts on it.
    StringPosition indexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAnyIgnoreCase(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyIgnoreCase(TStringList<const char*>& texts, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAnyIgnoreCase(TStringList<String>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyIgnoreCase(TStringList<String>& texts, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyCharIgnoreCase(TCharList<char>& characters, int from = 0, int* which = nullptr) const override;
    StringPosition indexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition indexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, int from = 0, int* which = nullptr) const override;
    // from defaults to -1, the index that getPosition turns into the end marker, and findLast
    // reads that marker as no limit. from limits where a match starts, not where it ends: in
    // "abab", "ab" is found at 0 from index 1 and at 2 from index 2.
    StringPosition lastIndexOf(const wchar_t* text, StringPosition from) const override;
    StringPosition lastIndexOf(const wchar_t* text, int from = -1) const override;
    StringPosition lastIndexOf(const char* text, StringPosition from) const override;
    StringPosition lastIndexOf(const char* text, int from = -1) const override;
    StringPosition lastIndexOf(const IString& text, StringPosition from) const override;
    StringPosition lastIndexOf(const IString& text, int from = -1) const override;
    // The overload rules of indexOf hold here too: write 0u for a U+0000, and widen a signed char
    // through unsigned char.
    StringPosition lastIndexOf(uint32_t codePoint, StringPosition from) const override;
    StringPosition lastIndexOf(uint32_t codePoint, int from = -1) const override;
    StringPosition lastIndexOfIgnoreCase(const wchar_t* text, StringPosition from) const override;
    StringPosition lastIndexOfIgnoreCase(const wchar_t* text, int from = -1) const override;
    StringPosition lastIndexOfIgnoreCase(const char* text, StringPosition from) const override;
    StringPosition lastIndexOfIgnoreCase(const char* text, int from = -1) const override;
    StringPosition lastIndexOfIgnoreCase(const IString& text, StringPosition from) const override;
    StringPosition lastIndexOfIgnoreCase(const IString& text, int from = -1) const override;
    StringPosition lastIndexOfIgnoreCase(uint32_t codePoint, StringPosition from) const override;
    StringPosition lastIndexOfIgnoreCase(uint32_t codePoint, int from = -1) const override;
    // As in lastIndexOf, the int form starts at -1 and not at 0; passing 0 would allow only a
    // match at the very start.
    StringPosition lastIndexOfAny(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAny(TStringList<const wchar_t*>& texts, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAny(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAny(TStringList<const char*>& texts, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAny(TStringList<String>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAny(TStringList<String>& texts, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyChar(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyChar(TCharList<wchar_t>& characters, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyChar(TCharList<char>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyChar(TCharList<char>& characters, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyChar(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyChar(TCharList<unsigned int>& characters, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyIgnoreCase(TStringList<const wchar_t*>& texts, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyIgnoreCase(TStringList<const char*>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyIgnoreCase(TStringList<const char*>& texts, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyIgnoreCase(TStringList<String>& texts, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyIgnoreCase(TStringList<String>& texts, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<wchar_t>& characters, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<char>& characters, int from = -1, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, StringPosition from, int* which = nullptr) const override;
    StringPosition lastIndexOfAnyCharIgnoreCase(TCharList<unsigned int>& characters, int from = -1, int* which = nullptr) const override;

    // end is exclusive: begin {1, 1} and end {3, 3} in a Latin-1 string give 2 characters. Places
    // outside the text are moved to its end, so no input fails.
    P<IString> subString(StringPosition begin, StringPosition end) const override;
    // -1 as end means up to the end of the text. Both indices are searched from the start, so with
    // positions at hand the other form is cheaper.
    P<IString> subString(int begin, int end) const override;

    // The result has to be taken from the return value; calling this and dropping the result has
    // no effect on this string.
    P<IString> append(const wchar_t* text) const override;
    P<IString> append(const char* text) const override;
    P<IString> append(const IString& text) const override;
    // Adding in front shifts the text, so positions taken from this string must not be used on the
    // result.
    P<IString> prepend(const wchar_t* text) const override;
    P<IString> prepend(const char* text) const override;
    P<IString> prepend(const IString& text) const override;
    // count is in characters and not in bytes. A replacement of another length is fine, but
    // positions behind the range then no longer fit the result.
    P<IString> replaceRange(StringPosition at, int count, const wchar_t* text) const override;
    P<IString> replaceRange(int at, int count, const wchar_t* text) const override;
    P<IString> replaceRange(StringPosition at, int count, const char* text) const override;
    P<IString> replaceRange(int at, int count, const char* text) const override;
    P<IString> replaceRange(StringPosition at, int count, const IString& text) const override;
    P<IString> replaceRange(int at, int count, const IString& text) const override;

    // position is read and written: keep one variable through the loop and pass it unchanged to
    // the next call. This string holds no walk state, so several walks over it can run side by
    // side, each with its own position.
    P<IString> nextToken(StringPosition& position, const wchar_t* separator) const override;
    P<IString> nextToken(StringPosition& position, const char* separator) const override;
    P<IString> nextToken(StringPosition& position, const IString& separator) const override;
    // The separator is a single code point; a separator of several characters needs one of the
    // text forms.
    P<IString> nextToken(StringPosition& position, uint32_t separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& position, const wchar_t* separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& position, const char* separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& position, const IString& separator) const override;
    P<IString> nextTokenIgnoreCase(StringPosition& position, uint32_t separator) const override;
    // which tells the caller which separator of the list was met, which a parser needs when its
    // separators have different meanings.
    P<IString> nextTokenAny(StringPosition& position, TStringList<const wchar_t*>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAny(StringPosition& position, TStringList<const char*>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAny(StringPosition& position, TStringList<String>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyChar(StringPosition& position, TCharList<wchar_t>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyChar(StringPosition& position, TCharList<char>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyChar(StringPosition& position, TCharList<unsigned int>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const wchar_t*>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& position, TStringList<const char*>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyIgnoreCase(StringPosition& position, TStringList<String>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<wchar_t>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<char>& separators, int* which = nullptr) const override;
    P<IString> nextTokenAnyCharIgnoreCase(StringPosition& position, TCharList<unsigned int>& separators, int* which = nullptr) const override;

    // Matches do not overlap: "aa" occurs once in "aaa" and twice in "aaaa". An empty text counts
    // 0 instead of matching at every place.
    int count(const wchar_t* text) const override;
    int count(const char* text) const override;
    int count(const IString& text) const override;
    int count(uint32_t codePoint) const override;
    int countIgnoreCase(const wchar_t* text) const override;
    int countIgnoreCase(const char* text) const override;
    int countIgnoreCase(const IString& text) const override;
    int countIgnoreCase(uint32_t codePoint) const override;
    // One total for the whole list; use count for each text on its own to tell them apart.
    int countAny(TStringList<const wchar_t*>& texts) const override;
    int countAny(TStringList<const char*>& texts) const override;
    int countAny(TStringList<String>& texts) const override;
    int countAnyChar(TCharList<wchar_t>& characters) const override;
    int countAnyChar(TCharList<char>& characters) const override;
    int countAnyChar(TCharList<unsigned int>& characters) const override;
    int countAnyIgnoreCase(TStringList<const wchar_t*>& texts) const override;
    int countAnyIgnoreCase(TStringList<const char*>& texts) const override;
    int countAnyIgnoreCase(TStringList<String>& texts) const override;
    int countAnyCharIgnoreCase(TCharList<wchar_t>& characters) const override;
    int countAnyCharIgnoreCase(TCharList<char>& characters) const override;
    int countAnyCharIgnoreCase(TCharList<unsigned int>& characters) const override;

    // Removes a run of one character. To strip several kinds, such as spaces and tabs mixed, use a
    // list form, as trimming one after the other can leave "\t \t" partly in place.
    P<IString> trim(uint32_t codePoint) const override;
    P<IString> trimIgnoreCase(uint32_t codePoint) const override;
    P<IString> trimStart(uint32_t codePoint) const override;
    P<IString> trimStartIgnoreCase(uint32_t codePoint) const override;
    P<IString> trimEnd(uint32_t codePoint) const override;
    P<IString> trimEndIgnoreCase(uint32_t codePoint) const override;
    // The list is a set of characters to strip, not a text to match as a whole, so their order has
    // no bearing on what is removed.
    P<IString> trim(TCharList<wchar_t>& characters) const override;
    P<IString> trim(TCharList<char>& characters) const override;
    P<IString> trim(TCharList<unsigned int>& characters) const override;
    P<IString> trimIgnoreCase(TCharList<wchar_t>& characters) const override;
    P<IString> trimIgnoreCase(TCharList<char>& characters) const override;
    P<IString> trimIgnoreCase(TCharList<unsigned int>& characters) const override;
    P<IString> trimStart(TCharList<wchar_t>& characters) const override;
    P<IString> trimStart(TCharList<char>& characters) const override;
    P<IString> trimStart(TCharList<unsigned int>& characters) const override;
    P<IString> trimStartIgnoreCase(TCharList<wchar_t>& characters) const override;
    P<IString> trimStartIgnoreCase(TCharList<char>& characters) const override;
    P<IString> trimStartIgnoreCase(TCharList<unsigned int>& characters) const override;
    P<IString> trimEnd(TCharList<wchar_t>& characters) const override;
    P<IString> trimEnd(TCharList<char>& characters) const override;
    P<IString> trimEnd(TCharList<unsigned int>& characters) const override;
    P<IString> trimEndIgnoreCase(TCharList<wchar_t>& characters) const override;
    P<IString> trimEndIgnoreCase(TCharList<char>& characters) const override;
    P<IString> trimEndIgnoreCase(TCharList<unsigned int>& characters) const override;

    // Search and replacement have the same type within an overload, so a wide literal does not mix
    // with a narrow one.
    P<IString> replace(const wchar_t* search, const wchar_t* replacement) const override;
    P<IString> replace(const char* search, const char* replacement) const override;
    P<IString> replace(const IString& search, const IString& replacement) const override;
    P<IString> replace(uint32_t search, uint32_t replacement) const override;
    P<IString> replaceIgnoreCase(const wchar_t* search, const wchar_t* replacement) const override;
    P<IString> replaceIgnoreCase(const char* search, const char* replacement) const override;
    P<IString> replaceIgnoreCase(const IString& search, const IString& replacement) const override;
    P<IString> replaceIgnoreCase(uint32_t search, uint32_t replacement) const override;
    // One replacement serves every text in the list; different replacements need separate calls,
    // and the later ones then see what the earlier ones inserted.
    P<IString> replaceAny(TStringList<const wchar_t*>& search, const wchar_t* replacement) const override;
    P<IString> replaceAny(TStringList<const char*>& search, const char* replacement) const override;
    P<IString> replaceAny(TStringList<String>& search, const IString& replacement) const override;
    P<IString> replaceAnyChar(TCharList<wchar_t>& search, const IString& replacement) const override;
    P<IString> replaceAnyChar(TCharList<char>& search, const IString& replacement) const override;
    P<IString> replaceAnyChar(TCharList<unsigned int>& search, const IString& replacement) const override;
    // The replacement is one code point here; the forms that take an IString can replace a
    // character by a longer text or by nothing.
    P<IString> replaceAnyChar(TCharList<wchar_t>& search, uint32_t replacement) const override;
    P<IString> replaceAnyChar(TCharList<char>& search, uint32_t replacement) const override;
    P<IString> replaceAnyChar(TCharList<unsigned int>& search, uint32_t replacement) const override;
    P<IString> replaceAnyIgnoreCase(TStringList<const wchar_t*>& search, const wchar_t* replacement) const override;
    P<IString> replaceAnyIgnoreCase(TStringList<const char*>& search, const char* replacement) const override;
    P<IString> replaceAnyIgnoreCase(TStringList<String>& search, const IString& replacement) const override;
    P<IString> replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, const IString& replacement) const override;
    P<IString> replaceAnyCharIgnoreCase(TCharList<char>& search, const IString& replacement) const override;
    P<IString> replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, const IString& replacement) const override;
    P<IString> replaceAnyCharIgnoreCase(TCharList<wchar_t>& search, uint32_t replacement) const override;
    P<IString> replaceAnyCharIgnoreCase(TCharList<char>& search, uint32_t replacement) const override;
    P<IString> replaceAnyCharIgnoreCase(TCharList<unsigned int>& search, uint32_t replacement) const override;

    // Returns the mapped text and leaves this string alone, so a caller that needs both spellings
    // can keep both.
    P<IString> toLowerCase() const override;
    P<IString> toUpperCase() const override;

    // False here even for an empty string; use isEmpty to test for missing text.
    bool isNull() const override;
    uint32_t getEncodingId() const override;
    // Compares ids and not classes, so two encoding objects with the same id count as the same
    // encoding.
    bool hasEncoding(uint32_t id) const override;
    // The returned P holds its own count, so the encoding stays usable after the string is gone.
    P<ICharEncoding> getEncoding() const override;
    // Characters, not bytes or UTF-16 units: "é€" has length 2, while its byte length is 5 in
    // UTF-8 and 4 in UTF-16.
    int getLength() const override;
    // Decided by the character count; a byte length above 0 does not by itself make the string
    // non-empty.
    bool isEmpty() const override;
    // When false, the bytes behind the text may belong to something else, so getData must not go
    // to code that searches for a terminator.
    bool isTerminated() const override;
    // May return this very object or a copy. Keep the returned P while using its data, because in
    // the second case nothing else holds the copy.
    P<IString> toTerminated() const override;
    // The pointer is valid as long as the buffer is; for an owned buffer that means as long as
    // this string lives. Read it by getEncoding and getByteLength, since its type says nothing
    // about either.
    const void* getData() const override;
    // When the length was measured, the terminator is not included, so a caller copying raw bytes
    // has to add its own.
    int getByteLength() const override;

protected:
    // Reads this string from start and compares with other: -1, 0 or 1.
    // prefixOnly: 0 as soon as other is used up.
    int compareWith(CCharReader& other, StringPosition start, int maxLength, bool prefixOnly) const;
    // The same on lower-case-mapped code points.
    int compareWithIgnoreCase(CCharReader& other, StringPosition start, int maxLength,
                              bool prefixOnly) const;

    // Search workers. caseSensitive false matches lower-case-mapped code points;
    // which (may be null) receives the list index found, -1 when none.
    // The first occurrence of needle at or after from; an empty needle is found at from.
    StringPosition find(CCharReader& needle, StringPosition from, bool caseSensitive) const;
    // find over UTF-8 and UTF-16 text without the reader; false, with needle
    // as it was, for other encodings and long needles.
    static bool findDirectly(const unsigned char* data, int32_t length, const ICharEncoding* encoding,
                             StringPosition from, int32_t total, CCharReader& needle, uint32_t first,
                             bool caseSensitive, StringPosition& found);
    // skipEmpty passes over empty texts; length receives the length of the text found.
    template <class T>
    StringPosition findAny(TStringList<T>& texts, StringPosition from, int* which,
                           bool caseSensitive, bool skipEmpty = false, int* length = nullptr) const;
    // The reader supplies the set of characters, and which counts within that set.
    StringPosition findAnyChar(CCharReader& characters, StringPosition from, int* which,
                               bool caseSensitive) const;
    // The last occurrence that starts at or before from (the end marker: anywhere).
    StringPosition findLast(CCharReader& needle, StringPosition from, bool caseSensitive) const;
    // A template: code that calls it with a new T needs its definition in view or an explicit
    // instantiation for that T.
    template <class T>
    StringPosition findLastAny(TStringList<T>& texts, StringPosition from, int* which,
                               bool caseSensitive) const;
    // Mirrors findAnyChar from the other side, with from as the last place that may match.
    StringPosition findLastAnyChar(CCharReader& characters, StringPosition from, int* which,
                                   bool caseSensitive) const;
    // Occurrences left to right, never overlapping; an empty text counts 0.
    int countOf(CCharReader& needle, bool caseSensitive) const;
    // Takes a list where countOf takes one reader; the texts may differ in length, so a step over
    // a match depends on which text was found.
    template <class T>
    int countAnyOf(TStringList<T>& texts, bool caseSensitive) const;
    // Every match is one character long, so unlike texts, matches cannot overlap.
    int countAnyCharOf(CCharReader& characters, bool caseSensitive) const;

    // count characters from at replaced by the code points of text.
    P<IString> replaceRangeWith(StringPosition at, int count, CCharReader& text) const;
    // The trimmed characters are read from characters.
    P<IString> trimWith(CCharReader& characters, bool start, bool end, bool caseSensitive) const;
    // Where this string's encoding cannot hold an inserted character.
    P<CString> toUTF8Copy() const;

private:
    // start, or the end position where start lies outside the text.
    StringPosition readStart(StringPosition start) const;
    // Whether a character starts at from.
    bool isReadable(StringPosition from) const;
    // Has one parameter more than the protected compareWith, the case flag, and the number of
    // arguments alone selects between the two.
    int compareWith(CCharReader& other, StringPosition start, int maxLength, bool prefixOnly,
                    bool caseSensitive) const;
    // Needs no order, so a difference at any place settles the answer, whichever side is greater.
    bool equalsWith(CCharReader& other, StringPosition start, int maxLength,
                    bool caseSensitive) const;
    // The reader supplies the ending; it is passed by non-const reference, so a caller must not
    // assume it is still at its start afterwards.
    bool endsWithText(CCharReader& other, bool caseSensitive) const;

    // The single-character case needs no reader for the needle, as the code point is passed by
    // value.
    StringPosition findCodePoint(uint32_t codePoint, StringPosition from, bool caseSensitive) const;
    StringPosition findLastCodePoint(uint32_t codePoint, StringPosition from,
                                     bool caseSensitive) const;
    // The last character at or before from for which accepts answers a list
    // index other than -1: backwards where the encoding can, else forwards.
    template <class Accepts>
    StringPosition findLastMatching(StringPosition from, int* which, const Accepts& accepts) const;
    // The code point counterpart of countOf; an empty needle cannot occur here.
    int countCodePoint(uint32_t codePoint, bool caseSensitive) const;

    // The token walk; findSeparator(from, length, which) finds the next separator.
    template <class Finder>
    P<IString> nextTokenWith(StringPosition& position, int* which, const Finder& findSeparator) const;
    // These overloads differ in the kind of separator, and each kind has its own match length: 1
    // for a code point, the length of the text for a reader.
    P<IString> nextTokenAt(StringPosition& position, CCharReader& separator, bool caseSensitive) const;
    P<IString> nextTokenAt(StringPosition& position, uint32_t separator, bool caseSensitive) const;
    // With separators "," and "--" in one list the walk has to pass 1 or 2 characters, which is
    // why findSeparator reports a length along with which.
    template <class T>
    P<IString> nextTokenAtAny(StringPosition& position, TStringList<T>& separators, int* which,
                              bool caseSensitive) const;
    // Each separator is one character, so which is the only thing that differs between matches.
    P<IString> nextTokenAtAnyChar(StringPosition& position, CCharReader& separators, int* which,
                                  bool caseSensitive) const;

    // Every occurrence that next(string, from, length) finds replaced; this
    // string when there is none.
    template <class Finder>
    P<IString> replaceOccurrences(CCharReader& replacement, const Finder& next) const;
    // search and replacement are separate readers with separate read positions; one reader must
    // not be passed for both.
    P<IString> replaceText(CCharReader& search, CCharReader& replacement, bool caseSensitive) const;
    // The replacement is still a reader, so a single character can give way to a text of any
    // length.
    P<IString> replaceCodePoint(uint32_t search, CCharReader& replacement, bool caseSensitive) const;
    // The texts found may have different lengths, so the amount cut out has to follow the text
    // that matched and not the replacement.
    template <class T>
    P<IString> replaceAnyText(TStringList<T>& search, CCharReader& replacement,
                              bool caseSensitive) const;
    P<IString> replaceAnyCharWith(CCharReader& search, CCharReader& replacement,
                                  bool caseSensitive) const;
    // toUTF8Copy for inserting codePoint; CInvalidArgError when not even UTF-8 holds it.
    P<CString> toUTF8CopyFor(uint32_t codePoint, const char* method) const;

    // One worker for both directions: upper selects between the two mappings.
    P<IString> changeCase(bool upper) const;

    // Meant for constructors only: it overwrites the buffer fields without releasing an earlier
    // buffer.
    void setUp(const void* data, int byteLength, int charCount, bool terminated,
               ICharEncoding* encoding, int mode);

    // Kept const because a borrowed buffer is not the string's to write; the destructor casts that
    // away only for a buffer it owns.
    const unsigned char* m_data;
    // Never -1 after setUp, which replaces that value by the measured length.
    int m_byteLength;
    // True for copied and converted text; for adopted and borrowed buffers it repeats what the
    // caller stated.
    bool m_terminated;
    // Must match how m_data was obtained: wrongly true frees the caller's memory, wrongly false
    // leaks the buffer.
    bool m_ownsBuffer;
    // Counted, so the encoding lives at least as long as the string that needs it to read its
    // bytes.
    P<ICharEncoding> m_encoding;
    // Either given by the caller or counted by setUp. It limits nextChar and charAtChecked, so a
    // value that is too small hides the rest of the buffer from them.
    int m_charCount;
};

} // namespace kivo
