// printf-style formatting with the parameters pushed one at a time through
// typed operations, so that a parameter that does not fit its field is
// reported instead of read as garbage. Build it over the format, push one
// value per pending item (a "*" width, a "*" precision, then the field
// itself) and take the text with toString.
#pragma once

#include "kivo/CObject.h"
#include "kivo/String.h"
#include "kivo/StringPosition.h"

#include <cstdint>
#include <vector>

namespace kivo {

class CStringFormat : public CObject {
public:
    // Appends the literal text before the first field and parses that field;
    // a format error there is raised here (CInvalidArgError).
    explicit CStringFormat(const String& format);
    ~CStringFormat() override;

    CStringFormat(const CStringFormat&) = delete;
    CStringFormat& operator=(const CStringFormat&) = delete;

    // Integer fields; also a pending "*" width or precision, a floating-point
    // field (as double) and a character field (the low 32 bits).
    void doInt(int64_t value, bool isSigned);
    void doDouble(double value);
    // A character field; an integer field or a pending "*" takes the code point.
    void doChar(uint32_t codePoint);
    // A string field. Returns the formatter, so that pushes can be chained.
    CStringFormat& doString(const String& text);

    // The formatted text; CInvalidObjectStateError while an item is pending.
    String toString() const override;

private:
    enum Kind { kNone = 0, kInteger = 1, kFloat = 2, kCharacter = 3, kString = 4 };

    void goToNextFormatField();
    void resetField();
    uint32_t peekChar() const;
    uint32_t readChar();
    int readNumber();
    void appendLiteral(StringPosition begin, StringPosition end);
    void appendLatin1(const char* text, int length);
    void appendSpecification(char c);
    void appendSpecification(int number);
    void prepareSpecification(char conversion);
    void growScratch(int size);
    [[noreturn]] void fail(const char* method, const char* problem) const;
    // Consumes a pending "*" width or precision with an integer; false when none is pending.
    bool takeStarArgument(int64_t value);
    void failOnStarArgument(const char* method) const;

    String m_format;
    StringPosition m_position;
    String m_result;
    int32_t m_kind;
    char m_conversion;
    bool m_widthFromArgument;
    bool m_precisionFromArgument;
    int32_t m_width;
    int32_t m_precision;
    bool m_zeroFlag;
    bool m_leftFlag;
    bool m_alternateFlag;
    bool m_plusFlag;
    bool m_spaceFlag;
    // The C specification of the field: "%", the flags as written, and what
    // prepareSpecification adds for a C runtime conversion.
    char m_specification[48];
    int32_t m_specificationLength;
    // Output of the C runtime conversions; grows on demand, never shrinks.
    std::vector<char> m_scratch;
};

} // namespace kivo
