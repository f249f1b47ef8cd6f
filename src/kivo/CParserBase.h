// The character scanner under the JSON reader: UTF-16 code units, two bytes
// each in the machine's byte order, looked at one at a time through a
// peekable stream. Every peek is rewound at once, so peeking is repeatable
// and consumes nothing; positions count the bytes consumed.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CPeekableInStream.h"
#include "kivo/P.h"

#include <cstdint>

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

    // True while the input is not at its end.
    bool hasMore();
    // The next character, not consumed; CParseError "unexpected end of
    // stream" at the end of the input.
    wchar_t peekChar();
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
    bool isZeroNext();
    bool isDigitNext();
    bool isNonZeroDigitNext();
    // 0 to 9 for '0' to '9', else -1.
    static int digitValue(wchar_t c);

protected:
    // Consumes and returns one character; CParseError at the end of the input.
    wchar_t readChar();
    // Whether c comes next; false at the end of the input, without an error.
    bool isNext(wchar_t c);
    // Bytes consumed since the start of the input.
    int64_t getPosition();

    P<CPeekableInStream> m_input;

private:
    // The next character without an error at the end of the input; false there.
    bool tryPeekChar(wchar_t& c);
};

} // namespace kivo
