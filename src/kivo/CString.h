// The single implementation of IString: a buffer of encoded bytes and the
// counted encoding that gives them their meaning. The string kinds bind it to
// one encoding each; slices borrow a parent's buffer.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ICharEncoding.h"
#include "kivo/IString.h"
#include "kivo/P.h"

namespace kivo {

class CCharReader;

class CString : public CObject, public virtual IString {
public:
    enum BufferMode : int {
        kCopy = 0,    // own terminated copy of the bytes
        kAdopt = 1,   // takes a new[] buffer and frees it with delete[]
        kBorrow = 2,  // points at the caller's buffer, never frees it
    };

    // byteLength -1 measures up to the encoded 0, charCount -1 counts.
    CString(const void* data, int byteLength, int charCount, bool terminated,
            ICharEncoding* encoding, int mode);
    CString(const CString& other);
    // Latin-1 text; length -1 measures and marks the string terminated.
    CString(const char* text, int length, int mode);
    // UTF-16 text; length in units, -1 measures and marks the string terminated.
    CString(const wchar_t* text, int length, int mode);
    // source re-encoded in target; characters the target cannot hold are left out.
    CString(const IString& source, ICharEncoding* target);
    ~CString() override;

    StringPosition getPosition(int index) const override;
    StringPosition movePosition(StringPosition position, int delta) const override;
    bool canMoveBackwards() const override;
    uint32_t nextChar(StringPosition& position) const override;
    uint32_t previousChar(StringPosition& position) const override;
    uint32_t charAt(int index) const override;
    uint32_t charAt(StringPosition position) const override;
    uint32_t charAtChecked(int index) const override;
    uint32_t charAtChecked(StringPosition position) const override;
    int hashCode() const override;

    int32_t compare(const IBase* other) const override;
    int compare(const wchar_t* other, StringPosition start, int maxLength = -1) const override;
    int compare(const wchar_t* other, int start = 0, int maxLength = -1) const override;
    int compare(const char* other, StringPosition start, int maxLength = -1) const override;
    int compare(const char* other, int start = 0, int maxLength = -1) const override;
    int compare(const IString& other, StringPosition start, int maxLength = -1) const override;
    int compare(const IString& other, int start = 0, int maxLength = -1) const override;
    bool equals(const wchar_t* other, StringPosition start, int maxLength = -1) const override;
    bool equals(const wchar_t* other, int start = 0, int maxLength = -1) const override;
    bool equals(const char* other, StringPosition start, int maxLength = -1) const override;
    bool equals(const char* other, int start = 0, int maxLength = -1) const override;
    bool equals(const IString& other, StringPosition start, int maxLength = -1) const override;
    bool equals(const IString& other, int start = 0, int maxLength = -1) const override;
    bool startsWith(const wchar_t* other, StringPosition start) const override;
    bool startsWith(const wchar_t* other, int start = 0) const override;
    bool startsWith(const char* other, StringPosition start) const override;
    bool startsWith(const char* other, int start = 0) const override;
    bool startsWith(const IString& other, StringPosition start) const override;
    bool startsWith(const IString& other, int start = 0) const override;
    bool endsWith(const wchar_t* other) const override;
    bool endsWith(const char* other) const override;
    bool endsWith(const IString& other) const override;

    P<IString> subString(StringPosition begin, StringPosition end) const override;
    P<IString> subString(int begin, int end) const override;

    P<IString> append(const wchar_t* text) const override;
    P<IString> append(const char* text) const override;
    P<IString> append(const IString& text) const override;
    P<IString> prepend(const wchar_t* text) const override;
    P<IString> prepend(const char* text) const override;
    P<IString> prepend(const IString& text) const override;
    P<IString> replaceRange(StringPosition at, int count, const wchar_t* text) const override;
    P<IString> replaceRange(int at, int count, const wchar_t* text) const override;
    P<IString> replaceRange(StringPosition at, int count, const char* text) const override;
    P<IString> replaceRange(int at, int count, const char* text) const override;
    P<IString> replaceRange(StringPosition at, int count, const IString& text) const override;
    P<IString> replaceRange(int at, int count, const IString& text) const override;

    P<IString> trim(uint32_t codePoint) const override;
    P<IString> trimStart(uint32_t codePoint) const override;
    P<IString> trimEnd(uint32_t codePoint) const override;
    P<IString> trim(TCharList<wchar_t>& characters) const override;
    P<IString> trim(TCharList<char>& characters) const override;
    P<IString> trim(TCharList<unsigned int>& characters) const override;
    P<IString> trimStart(TCharList<wchar_t>& characters) const override;
    P<IString> trimStart(TCharList<char>& characters) const override;
    P<IString> trimStart(TCharList<unsigned int>& characters) const override;
    P<IString> trimEnd(TCharList<wchar_t>& characters) const override;
    P<IString> trimEnd(TCharList<char>& characters) const override;
    P<IString> trimEnd(TCharList<unsigned int>& characters) const override;

    P<IString> replace(const wchar_t* search, const wchar_t* replacement) const override;
    P<IString> replace(const char* search, const char* replacement) const override;
    P<IString> replace(const IString& search, const IString& replacement) const override;
    P<IString> replace(uint32_t search, uint32_t replacement) const override;

    bool isNull() const override;
    uint32_t getEncodingId() const override;
    bool hasEncoding(uint32_t id) const override;
    P<ICharEncoding> getEncoding() const override;
    int getLength() const override;
    bool isEmpty() const override;
    bool isTerminated() const override;
    P<IString> toTerminated() const override;
    const void* getData() const override;
    int getByteLength() const override;

protected:
    // Reads this string from start and compares with other: -1, 0 or 1.
    // prefixOnly: 0 as soon as other is used up.
    int compareWith(CCharReader& other, StringPosition start, int maxLength, bool prefixOnly) const;
    bool equalsWith(CCharReader& other, StringPosition start, int maxLength) const;
    bool endsWithText(CCharReader& other) const;
    // The first occurrence of search at or after from; the end marker when none.
    StringPosition find(CCharReader& search, StringPosition from) const;
    // count characters from at replaced by the code points of text.
    P<IString> replaceRangeWith(StringPosition at, int count, CCharReader& text) const;
    // Every occurrence of search replaced by replacement; this string when none.
    P<IString> replaceWith(CCharReader& search, CCharReader& replacement) const;

    // The trimmed characters are read from characters.
    P<IString> trimWith(CCharReader& characters, bool start, bool end) const;
    // Where this string's encoding cannot hold an inserted character.
    P<CString> toUTF8Copy() const;

private:
    void setUp(const void* data, int byteLength, int charCount, bool terminated,
               ICharEncoding* encoding, int mode);

    const unsigned char* m_data;
    int m_byteLength;
    bool m_terminated;
    bool m_ownsBuffer;
    P<ICharEncoding> m_encoding;
    int m_charCount;
};

} // namespace kivo
