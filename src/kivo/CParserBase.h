// The character scanner under the JSON reader: UTF-16 code units looked at
// one at a time, either through a peekable stream (two bytes each in the
// machine's byte order; every peek is rewound at once, so peeking is
// repeatable and consumes nothing) or straight from the buffer of a text.
// Both inputs give the same characters, errors and positions; positions
// count the bytes consumed, two per character.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CPeekableInStream.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>
#include <string>

namespace kivo {

class IInStream;

class CParserBase : public CObject {
public:
    CParserBase();
    ~CParserBase() override;

    CParserBase(const CParserBase&) = delete;
    CParserBase& operator=(const CParserBase&) = delete;

    // Reads from a new peekable stream over source, releasing the previous input.
    void setInput(IInStream* source);
    // Reads the UTF-16 units of text up to its first U+0000 from the text's
    // own buffer, releasing the previous input.
    void setTextInput(const String& text);

    // True while the input is not at its end.
    bool hasMore() { return m_next < m_end || hasMoreInStream(); }
    // The next character, not consumed; CParseError "unexpected end of
    // stream" at the end of the input.
    wchar_t peekChar() { return m_next < m_end ? *m_next : peekCharAtEnd(); }
    // Consumes count characters.
    void advance(int32_t count);
    // Consumes one character and raises CParseError when it is not expected.
    void expectChar(wchar_t expected);
    // Expects the upper-case form of the letter when that comes next, else
    // the lower-case form when that comes, else the letter as given.
    void expectCharAnyCase(wchar_t expected);
    // Consumes tabs, line feeds, carriage returns and spaces; CParseError
    // when the input then ends, since a token must follow.
    void skipIgnoredChars();
    bool isZeroNext() { return isNext(L'0'); }
    bool isDigitNext();
    bool isNonZeroDigitNext();
    // 0 to 9 for '0' to '9', else -1.
    static int digitValue(wchar_t c) { return c >= L'0' && c <= L'9' ? c - L'0' : -1; }

protected:
    // Consumes and returns one character; CParseError at the end of the input.
    wchar_t readChar() { return m_next < m_end ? *m_next++ : readCharAtEnd(); }
    // Whether c comes next; false at the end of the input, without an error.
    bool isNext(wchar_t c);
    // Bytes consumed since the start of the input.
    int64_t getPosition();
    // Consumes up to count characters into out with one read of the input;
    // the number consumed.
    int32_t readChars(wchar_t* out, int32_t count);
    // Consumes exactly count characters into out; CEndOfStreamError (the
    // stream's own for a stream input) when fewer are left.
    void readCharsFully(wchar_t* out, int32_t count);
    // Appends to text the characters before the next stop or stopToo (or
    // the end of the input) and consumes them.
    void takeCharsUntil(std::wstring& text, wchar_t stop, wchar_t stopToo);
    // A text input's run up to stop, taken at once: when stop comes before
    // stopToo and the end, consumes the characters before it and points run
    // at them in the text's buffer; else, and for a stream input, false and
    // nothing consumed.
    bool takeRunBefore(wchar_t stop, wchar_t stopToo, const wchar_t*& run, int32_t& length);

    P<CPeekableInStream> m_input;

private:
    // The next character without an error at the end of the input; false there.
    bool tryPeekChar(wchar_t& c);
    // The parts of the operations above that the text buffer cannot answer:
    // a stream input, or the end of a text.
    bool hasMoreInStream();
    wchar_t peekCharAtEnd();
    wchar_t readCharAtEnd();

    // A text input: the text, which keeps its buffer alive, and the units
    // from the start, the next one and the end; all null for a stream input.
    String m_text;
    const wchar_t* m_begin;
    const wchar_t* m_next;
    const wchar_t* m_end;
};

} // namespace kivo
