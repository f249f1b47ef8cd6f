/*
 * Formats text from a printf-style format and values pushed one by one. goToNextFormatField copies
 * literal text into m_result, parses the next field and leaves its description in m_kind,
 * m_conversion, the flags, the width and the precision. An integer or character push first serves
 * a pending "*"; otherwise a push must suit m_kind, appends its converted value and moves on to
 * the next field. Integers and strings are laid out here, while floating-point values and ASCII
 * characters go through runtimePrint with a rebuilt C specification. Once the format is used up
 * m_kind is kNone, and toString gives the text.
 */
#include "kivo/CStringFormat.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/RuntimePrint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

namespace kivo {

namespace {

// Each problem text ends in an opening quote; fail adds the format and the closing quote, as in
// "invalid format string in '%q'".
const char kFlagProblem[] = "too many field flags specified in '";
const char kFormatProblem[] = "invalid format string in '";
const char kMismatchProblem[] = "argument does not match the field's format specification for '";
const char kWidthProblem[] = "expected integer value (field width) in '";
const char kPrecisionProblem[] = "expected integer value (field precision) in '";

// "%" and at most five flag characters.
const int kMaxFlagSpecification = 6;

bool isFlag(uint32_t c) {
    return c == '-' || c == '+' || c == '0' || c == ' ' || c == '#';
}

bool isDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}

String wideEmpty() {
    return String::fromWChar(L"", 0);
}

} // namespace

CStringFormat::CStringFormat(const String& format)
    : m_format(format),
      m_position{0, 0},
      m_result(wideEmpty()),
      m_kind(kNone),
      m_conversion(0),
      m_widthFromArgument(false),
      m_precisionFromArgument(false),
      m_width(-1),
      m_precision(-1),
      m_zeroFlag(false),
      m_leftFlag(false),
      m_alternateFlag(false),
      m_plusFlag(false),
      m_spaceFlag(false),
      m_specificationLength(0) {
    // Gives m_specification its "%", which the initializer list leaves out.
    resetField();
    goToNextFormatField();
}

CStringFormat::~CStringFormat() {}

// --- scanning the format

void CStringFormat::resetField() {
    m_kind = kNone;
    m_conversion = 0;
    m_widthFromArgument = false;
    m_precisionFromArgument = false;
    m_width = -1;
    m_precision = -1;
    m_zeroFlag = m_leftFlag = m_alternateFlag = m_plusFlag = m_spaceFlag = false;
    m_specification[0] = '%';
    m_specification[1] = 0;
    m_specificationLength = 1;
}

// Advances a copy of the position, so that peeking leaves the scan where it is.
uint32_t CStringFormat::peekChar() const {
    StringPosition probe = m_position;
    return m_format->nextChar(probe);
}

uint32_t CStringFormat::readChar() {
    return m_format->nextChar(m_position);
}

// Saturates at 0x7FFFFFFF: the clamped number times ten plus a digit still fits in 64 bits.
// Without any digit the result is 0, so "%.f" gets precision 0 rather than the default.
int CStringFormat::readNumber() {
    int64_t number = 0;
    while (isDigit(peekChar())) {
        number = std::min<int64_t>(number * 10 + (readChar() - '0'), 0x7FFFFFFF);
    }
    return static_cast<int>(number);
}

void CStringFormat::appendLiteral(StringPosition begin, StringPosition end) {
    if (begin != end)
        m_result = m_result->append(*m_format->subString(begin, end));
}

void CStringFormat::appendLatin1(const char* text, int length) {
    if (length > 0)
        m_result = m_result->append(*String::fromLatin1(text, length));
}

// For "a%%b%d" the first round of the loop appends "a" and "%", the second appends "b" and stops
// behind the last "%", where the field is parsed. A format error in a later field is therefore
// raised by the push that completes the field before it.
void CStringFormat::goToNextFormatField() {
    if (m_position.isEnd())
        return;
    StringPosition literal = m_position;
    resetField();

    const int length = m_format->getLength();
    for (;;) {
        // Find the next "%" from the current position.
        StringPosition percent = StringPosition::end();
        while (m_position.charIndex < length) {
            StringPosition at = m_position;
            if (readChar() == '%') {
                percent = at;
                break;
            }
        }
        // No field is left. m_kind is still kNone from resetField, so toString succeeds and a
        // further push fails as a mismatch.
        if (percent.isEnd()) {
            appendLiteral(literal, StringPosition::end());
            m_position = StringPosition::end();
            return;
        }
        if (peekChar() == '%') {
            // "%%": the literal text and one "%", then go on behind the pair.
            readChar();
            appendLiteral(literal, percent);
            m_result = m_result->append("%");
            literal = m_position;
            continue;
        }
        appendLiteral(literal, percent);
        break;
    }

    // m_position stands behind the "%".
    while (isFlag(peekChar())) {
        // The length includes the "%", so the sixth flag is refused, even if it repeats an earlier
        // one.
        if (m_specificationLength >= kMaxFlagSpecification)
            fail("CStringFormat::goToNextFormatField", kFlagProblem);
        uint32_t flag = readChar();
        switch (flag) {
        case '-': m_leftFlag = true; break;
        case '+': m_plusFlag = true; break;
        case '0': m_zeroFlag = true; break;
        case ' ': m_spaceFlag = true; break;
        default: m_alternateFlag = true; break;
        }
        // The cast picks the overload that adds a character, not the one that writes a number's
        // digits.
        appendSpecification(static_cast<char>(flag));
    }

    // Only notes that a number is due. m_width keeps -1, meaning no width, until takeStarArgument
    // stores the pushed value.
    if (peekChar() == '*') {
        readChar();
        m_widthFromArgument = true;
    } else if (isDigit(peekChar())) {
        m_width = readNumber();
    }

    if (peekChar() == '.') {
        readChar();
        if (peekChar() == '*') {
            readChar();
            m_precisionFromArgument = true;
        } else {
            m_precision = readNumber();
        }
    }

    // Length modifiers are skipped and not kept, since integers arrive as 64 bits: "%hd" does not
    // shorten its value. Behind "I" only "64" is accepted.
    switch (peekChar()) {
    case 'l':
    case 'h': {
        uint32_t modifier = readChar();
        if (peekChar() == modifier)
            readChar();
        break;
    }
    case 'L':
    case 'z':
    case 'j':
    case 't':
        readChar();
        break;
    case 'I':
        readChar();
        if (readChar() != '6' || readChar() != '4')
            fail("CStringFormat::goToNextFormatField", kFormatProblem);
        break;
    default:
        break;
    }

    uint32_t conversion = readChar();
    switch (conversion) {
    case 'c': case 'C':
        m_kind = kCharacter;
        break;
    case 'd': case 'i': case 'o': case 'x': case 'X': case 'u':
        m_kind = kInteger;
        break;
    case 'e': case 'E': case 'f': case 'g': case 'G':
        m_kind = kFloat;
        break;
    case 's': case 'S':
        m_kind = kString;
        break;
    default:
        fail("CStringFormat::goToNextFormatField", kFormatProblem);
    }
    m_conversion = static_cast<char>(conversion);
}

// --- C runtime conversions

void CStringFormat::appendSpecification(char c) {
    // The longest specification is 29 characters: "%", five flags, the extra "0", ten digits each
    // for width and precision, the "." and the conversion. It fits with its terminator.
    if (m_specificationLength + 1 < static_cast<int>(sizeof m_specification)) {
        m_specification[m_specificationLength++] = c;
        m_specification[m_specificationLength] = 0;
    }
}

void CStringFormat::appendSpecification(int number) {
    char digits[16];
    int count = 0;
    // Digits come out lowest first and are appended in reverse, 120 being stored as "021". The do
    // loop makes 0 yield one digit; the number must not be negative.
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0)
        appendSpecification(digits[--count]);
}

// Completes the specification behind the flags already in it, then makes room for the output.
// "%+08.3f" becomes "%+008.3f", the zero flag being written twice, and needs max(8, 308) + 1 + 3 +
// 21 = 333 bytes. It may run only once per field, because it appends.
void CStringFormat::prepareSpecification(char conversion) {
    if (m_zeroFlag)
        appendSpecification('0');
    if (m_width >= 0)
        appendSpecification(m_width);
    if (m_precision >= 0) {
        appendSpecification('.');
        appendSpecification(m_precision);
    }
    appendSpecification(conversion);

    // 64 bits keep the sum of a huge width and a huge precision from overflowing before it is
    // clamped.
    int64_t needed;
    if (m_kind == kCharacter) {
        needed = std::max(m_width, 1);
    } else {
        int64_t exponent = 1;
        if (conversion == 'f' || conversion == 'g' || conversion == 'G')
            exponent = 308;
        if (conversion != 'f')
            exponent += 21;
        needed = std::max<int64_t>(m_width, exponent) + 1 + (m_precision >= 0 ? m_precision : 20);
    }
    growScratch(static_cast<int>(std::min<int64_t>(needed + 21, 0x7FFFFFFF)));
}

void CStringFormat::growScratch(int size) {
    if (static_cast<int>(m_scratch.size()) < size)
        m_scratch.resize(size);
}

// --- failures

void CStringFormat::fail(const char* method, const char* problem) const {
    // No object: describing the formatter would ask it for its unfinished text.
    throw CInvalidArgError(String(problem) + m_format + "'", String(method), nullptr,
                           &typeid(CStringFormat));
}

// Width comes before precision, so "%*.*f" takes the width, the precision and then the value.
// Negative numbers become 0: a negative width does not align left, and a negative precision does
// not restore the default.
bool CStringFormat::takeStarArgument(int64_t value) {
    if (m_widthFromArgument) {
        m_widthFromArgument = false;
        m_width = value < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(value, 0x7FFFFFFF));
        return true;
    }
    if (m_precisionFromArgument) {
        m_precisionFromArgument = false;
        m_precision = value < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(value, 0x7FFFFFFF));
        return true;
    }
    return false;
}

void CStringFormat::failOnStarArgument(const char* method) const {
    if (m_widthFromArgument)
        fail(method, kWidthProblem);
    if (m_precisionFromArgument)
        fail(method, kPrecisionProblem);
}

// --- pushes

void CStringFormat::doInt(int64_t value, bool isSigned) {
    // A value taken by a "*" ends the push without moving on, as the same field still waits for
    // its own value.
    if (takeStarArgument(value))
        return;
    if (m_kind == kFloat) {
        doDouble(isSigned ? static_cast<double>(value)
                          : static_cast<double>(static_cast<uint64_t>(value)));
        return;
    }
    // This cannot loop: doChar calls back only for an integer field or a pending "*", and neither
    // holds here.
    if (m_kind == kCharacter) {
        doChar(static_cast<uint32_t>(value));
        return;
    }
    if (m_kind != kInteger)
        fail("CStringFormat::doInt", kMismatchProblem);

    unsigned base = 10;
    // The sign follows isSigned, not the conversion letter. Hexadecimal and octal fields show the
    // 64-bit pattern instead, so -1 under "%x" gives sixteen "f".
    bool signedField = isSigned;
    if (m_conversion == 'x' || m_conversion == 'X') {
        base = 16;
        signedField = false;
    } else if (m_conversion == 'o') {
        base = 8;
        signedField = false;
    }

    uint64_t magnitude = static_cast<uint64_t>(value);
    const char* sign = "";
    if (signedField) {
        if (value < 0) {
            // Negating as unsigned also works for the lowest int64_t, whose magnitude does not fit
            // in the signed type.
            magnitude = 0 - magnitude;
            sign = "-";
        } else if (m_plusFlag) {
            sign = "+";
        } else if (m_spaceFlag) {
            sign = " ";
        }
    }

    const char* digitSet = m_conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    char digits[64];
    int digitCount = 0;
    // Digits are stored lowest first. Zero stores none and gets its "0" from the fill below,
    // unless the precision is 0.
    for (uint64_t rest = magnitude; rest != 0; rest /= base)
        digits[digitCount++] = digitSet[rest % base];
    int shownDigits = std::max(digitCount, m_precision < 0 ? 1 : m_precision);

    char prefix[3] = {0, 0, 0};
    if (m_alternateFlag && base == 16) {
        prefix[0] = '0';
        prefix[1] = m_conversion;
    } else if (m_alternateFlag && base == 8) {
        prefix[0] = '0';
    }

    int signLength = static_cast<int>(std::strlen(sign));
    int prefixLength = static_cast<int>(std::strlen(prefix));
    int64_t length = signLength + prefixLength + shownDigits;
    int64_t leadingSpaces = 0;
    int64_t trailingSpaces = 0;
    // The left flag wins over the zero flag. Zero filling widens the digits, so the zeros land
    // behind sign and prefix: 42 under "%+06d" has length 3, gets 2 + 3 = 5 digits and reads
    // "+00042".
    if (m_width > length) {
        if (m_leftFlag)
            trailingSpaces = m_width - length;
        else if (m_zeroFlag)
            shownDigits += static_cast<int>(m_width - length);
        else
            leadingSpaces = m_width - length;
    }

    std::string text;
    text.append(static_cast<size_t>(leadingSpaces), ' ');
    text.append(sign);
    text.append(prefix);
    text.append(static_cast<size_t>(shownDigits - std::min(shownDigits, digitCount)), '0');
    for (int i = std::min(shownDigits, digitCount); i > 0; --i)
        text.push_back(digits[i - 1]);
    text.append(static_cast<size_t>(trailingSpaces), ' ');
    appendLatin1(text.data(), static_cast<int>(text.size()));
    goToNextFormatField();
}

void CStringFormat::doDouble(double value) {
    failOnStarArgument("CStringFormat::doDouble");
    if (m_kind != kFloat)
        fail("CStringFormat::doDouble", kMismatchProblem);
    // Must precede runtimePrint, which uses both the finished specification and the scratch size
    // set here.
    prepareSpecification(m_conversion);
    int written = runtimePrint(m_scratch.data(), m_scratch.size(), m_specification, value);
    appendLatin1(m_scratch.data(), written);
    goToNextFormatField();
}

void CStringFormat::doChar(uint32_t codePoint) {
    if (m_kind == kInteger || m_widthFromArgument || m_precisionFromArgument) {
        doInt(static_cast<int64_t>(codePoint), true);
        return;
    }
    if (m_kind != kCharacter)
        fail("CStringFormat::doChar", kMismatchProblem);
    if (codePoint < 0x80) {
        // Passes 'c' rather than m_conversion, so "%C" prints in the same way.
        prepareSpecification('c');
        int written = runtimePrint(m_scratch.data(), m_scratch.size(), m_specification,
                                   static_cast<int>(codePoint));
        appendLatin1(m_scratch.data(), written);
        goToNextFormatField();
        return;
    }
    // Beyond ASCII the character becomes a one-character string; doString checks m_kind, so it has
    // to change first.
    m_kind = kString;
    unsigned int unit[2] = {codePoint, 0};
    doString(String::fromUTF32(unit, 1));
}

CStringFormat& CStringFormat::doString(const String& text) {
    failOnStarArgument("CStringFormat::doString");
    if (m_kind != kString)
        fail("CStringFormat::doString", kMismatchProblem);
    String shown = text;
    int length = shown->getLength();
    // Precision cuts before width pads: "kivo" under "%-6.3s" becomes "kiv" and three spaces. Text
    // longer than the width is kept whole.
    if (m_precision >= 0 && m_precision < length) {
        shown = shown->subString(0, m_precision);
        length = m_precision;
    }
    if (m_width > length) {
        std::string fill(static_cast<size_t>(m_width - length), m_zeroFlag ? '0' : ' ');
        String padding = String::fromLatin1(fill.data(), static_cast<int>(fill.size()));
        m_result = m_leftFlag ? m_result->append(*shown)->append(*padding)
                              : m_result->append(*padding)->append(*shown);
    } else {
        m_result = m_result->append(*shown);
    }
    goToNextFormatField();
    return *this;
}

String CStringFormat::toString() const {
    if (m_kind != kNone || m_widthFromArgument || m_precisionFromArgument)
        throw CInvalidObjectStateError(
            String("CStringFormat: not all parameters have been pushed in yet."), nullptr,
            &typeid(CStringFormat));
    return m_result;
}

} // namespace kivo
