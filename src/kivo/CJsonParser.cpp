/*
 * Turns JSON text from a file, a string or a stream into a tree of variants by recursive descent.
 * The entry points lead to parseDocument, which prepares the state of one reading, skips to the
 * first opening bracket and calls parseObject or parseArray. Those call parseValue, which picks a
 * reader by the next character and may enter them again one level deeper. The readers share one
 * input position, so what one leaves unread is what the next one sees. Recent strings and gathered
 * object entries are members too, dropped when the reading or the object that filled them ends.
 */
#include "kivo/CJsonParser.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CJsonParserError.h"
#include "kivo/CStringFormat.h"
#include "kivo/CTextFileReader.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/CVariantArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantMap.h"
#include "kivo/CVariantNull.h"
#include "kivo/CVariantString.h"
#include "kivo/CWCharString.h"
#include "kivo/IInStream.h"
#include "kivo/IURI.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

namespace kivo {

namespace {

[[noreturn]] void throwOutOfRange() {
    throw CJsonParserError(String("number out of range"));
}

// Gives -1 for a character that is no hex digit, which readUnicodeEscape turns into an error.
int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// A string of the text's own units; without surrogates every unit is one
// character, which then need not be counted.
String plainString(const wchar_t* units, int32_t length, ICharEncoding* utf16) {
    for (int32_t i = 0; i < length; ++i) {
        // The mask keeps the top five bits, so both halves of a pair match: 0xDC00 gives 0xD800,
        // while 0xE000 stays 0xE000.
        if ((units[i] & 0xF800) == 0xD800)
            return String::fromWChar(units, length);
    }
    return String(CWCharString::createCompact(units, length, length, utf16));
}

} // namespace

CJsonParser::CJsonParser() {}

P<IVariant> CJsonParser::parse(const IURI& uri) {
    P<CTextFileReader> reader = make<CTextFileReader>(uri, CTextFileReader::kHintUTF8OrCodePage);
    // Going through the text overload means that an empty file gives null as well.
    return parse(reader->getText());
}

P<IVariant> CJsonParser::parse(const String& text) {
    if (text->getLength() == 0)
        return nullptr;
    setTextInput(text);
    return parseDocument();
}

// There is no test for empty input here, unlike in the text overload: the stream goes straight to
// parseDocument.
P<IVariant> CJsonParser::parseStream(const P<IInStream>& stream) {
    setInput(stream.get());
    return parseDocument();
}

P<IVariant> CJsonParser::parseDocument() {
    // The strings seen are kept for this reading only.
    struct RecentStringsReset {
        std::vector<P<IString>>& strings;
        P<ICharEncoding>& utf16;
        // Runs on a parse error too, so a failed reading leaves no strings behind for the next
        // one.
        ~RecentStringsReset() {
            strings.clear();
            utf16 = nullptr;
        }
    } reset{m_recentStrings, m_utf16};
    // recentString indexes this table without a bounds check, so all slots must exist before the
    // first string is read.
    m_recentStrings.assign(kRecentStrings, nullptr);
    m_utf16 = getGlobalInstance<CUTF16CharEncoding>();
    skipToDocument();
    // skipToDocument stops only at one of the two brackets, so whatever is not an object here is
    // an array.
    if (peekChar() == L'{')
        return P<IVariant>(parseObject(1));
    return P<IVariant>(parseArray(1));
}

void CJsonParser::skipToDocument() {
    for (wchar_t c = peekChar(); c != L'{' && c != L'['; c = peekChar())
        advance(1);
}

P<IVariant> CJsonParser::parseValue(int depth) {
    skipIgnoredChars();
    wchar_t c = peekChar();
    // The character is only peeked at: the chosen reader consumes it again as its own opening
    // quote, bracket, letter or digit.
    switch (c) {
    case L'"': return P<IVariant>(make<CVariantString>(parseString()));
    case L't': case L'T': case L'f': case L'F': return parseBool();
    case L'{': return P<IVariant>(parseObject(depth + 1));
    case L'[': return P<IVariant>(parseArray(depth + 1));
    case L'n': case L'N': return parseNull();
    default:
        if (c == L'-' || digitValue(c) >= 0)
            return parseNumber();
        throw CJsonParserError(String("unknown object for parse value"));
    }
}

P<CVariantMap> CJsonParser::parseObject(int depth) {
    // The outermost container has depth 1, so 512 levels are read and the 513th throws before its
    // bracket is consumed.
    if (depth > kMaxDepth)
        throw CJsonParserError(String("objects and arrays nested too deep"));
    skipIgnoredChars();
    expectChar(L'{');
    P<CVariantMap> map = make<CVariantMap>();
    skipIgnoredChars();
    if (peekChar() == L'}') {
        advance(1);
        return map;
    }
    // The entries are gathered first, so that the map makes its room once;
    // nested objects gather theirs above them and take them away again.
    const size_t first = m_objectEntries.size();
    struct EntriesUnwind {
        std::vector<ObjectEntry>& entries;
        size_t first;
        ~EntriesUnwind() { entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end()); }
    } unwind{m_objectEntries, first};
    for (;;) {
        skipIgnoredChars();
        String key = parseString();
        skipIgnoredChars();
        expectChar(L':');
        skipIgnoredChars();
        P<IVariant> value = parseValue(depth);
        // Appended only after parseValue has returned, when nested objects have removed their
        // entries; this keeps the entries of one object contiguous from first.
        m_objectEntries.emplace_back(key, std::move(value));
        skipIgnoredChars();
        if (peekChar() != L',')
            break;
        advance(1);
    }
    skipIgnoredChars();
    expectChar(L'}');
    // Repeated keys are counted separately, so this is an upper bound on the keys set.
    map->reserve(static_cast<int32_t>(m_objectEntries.size() - first));
    for (size_t i = first; i < m_objectEntries.size(); ++i)
        map->set(m_objectEntries[i].key, m_objectEntries[i].value.get());
    return map;
}

P<CVariantArray> CJsonParser::parseArray(int depth) {
    if (depth > kMaxDepth)
        throw CJsonParserError(String("objects and arrays nested too deep"));
    skipIgnoredChars();
    expectChar(L'[');
    skipIgnoredChars();
    P<CVariantArray> array = make<CVariantArray>();
    if (peekChar() == L']') {
        advance(1);
        return array;
    }
    array->add(parseValue(depth).get());
    skipIgnoredChars();
    while (peekChar() == L',') {
        advance(1);
        // A comma must be followed by a value: in "[1,]" parseValue meets the bracket and throws.
        array->add(parseValue(depth).get());
        skipIgnoredChars();
    }
    expectChar(L']');
    return array;
}

String CJsonParser::parseString() {
    skipIgnoredChars();
    expectChar(L'"');
    if (peekChar() == L'"') {
        advance(1);
        return String();
    }
    // Most strings hold no escape: those come from a text's buffer at once.
    const wchar_t* run = nullptr;
    int32_t length = 0;
    if (takeRunBefore(L'"', L'\\', run, length)) {
        expectChar(L'"');
        // The run excludes both quotes. Up to 32 units go through the table of recent strings;
        // longer ones get a new string without a lookup.
        return length <= kShortString ? recentString(run, length) : plainString(run, length, m_utf16.get());
    }
    // The slow path alternates between plain stretches and escapes: for a\nb it takes a, appends a
    // line feed, takes b and stops at the quote.
    std::wstring text;
    for (;;) {
        takeCharsUntil(text, L'"', L'\\');
        // Line breaks, tabs and other control characters are taken as they come.
        if (peekChar() == L'"')
            break;
        advance(1);
        if (!hasMore())
            throw CJsonParserError(String("unexspected end of stream"));
        appendEscaped(text, readChar());
    }
    expectChar(L'"');
    return String::fromWChar(text.data(), static_cast<int>(text.size()));
}

String CJsonParser::recentString(const wchar_t* units, int32_t length) {
    // The hash may wrap, being unsigned. For "id" it runs 2, 2*31+105=167, 167*31+100=5277, and
    // 5277 % 256 selects slot 157.
    uint32_t hash = static_cast<uint32_t>(length);
    for (int32_t i = 0; i < length; ++i)
        hash = hash * 31 + units[i];
    P<IString>& slot = m_recentStrings[hash % kRecentStrings];
    // Slots are shared by different texts, so the content decides. Lengths are compared first,
    // which keeps wmemcmp inside both buffers; on a mismatch the new string replaces the old one
    // in the slot.
    if (!slot || slot->getByteLength() != length * static_cast<int>(sizeof(wchar_t)) ||
        std::wmemcmp(static_cast<const wchar_t*>(slot->getData()), units, static_cast<size_t>(length)) != 0)
        slot = plainString(units, length, m_utf16.get()).get();
    return String(slot);
}

void CJsonParser::appendEscaped(std::wstring& text, wchar_t letter) {
    switch (letter) {
    case L'u': case L'U': text += readUnicodeEscape(); break;
    case L'"': case L'\\': case L'/': text += letter; break;
    case L'b': text += L'\b'; break;
    case L'f': text += L'\f'; break;
    case L'n': text += L'\n'; break;
    case L'r': text += L'\r'; break;
    case L't': text += L'\t'; break;
    default: {
        CStringFormat message(String("unknown char in excaped string: %s"));
        message.doString(String::fromWChar(&letter, 1));
        throw CJsonParserError(message.toString());
    }
    }
}

wchar_t CJsonParser::readUnicodeEscape() {
    wchar_t digits[4];
    if (readChars(digits, 4) < 4)
        throw CJsonParserError(String("stream size to small for reading unicode char"));
    unsigned value = 0;
    for (wchar_t digit : digits) {
        int v = hexValue(digit);
        if (v < 0)
            throw CJsonParserError(String("could not parse unicode escaped string"));
        // For the digits 0041 the value goes 0, 0, 4, 65, which is the letter A.
        value = value * 16 + static_cast<unsigned>(v);
    }
    // One escape yields one UTF-16 unit; a character beyond U+FFFF takes two escapes, whose halves
    // are appended one after the other.
    return static_cast<wchar_t>(value);
}

P<IVariant> CJsonParser::parseNumber() {
    bool negative = false;
    if (isNext(L'-')) {
        advance(1);
        negative = true;
    }

    // The magnitude may reach 2^63 for the most negative integer.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    // The limit split once, so that no digit costs a 64-bit division.
    const uint64_t limitTens = limit / 10;
    const unsigned limitUnits = static_cast<unsigned>(limit % 10);
    uint64_t magnitude = 0;
    // A leading zero ends the integer part: of 012 only the 0 is read, and 12 stays in the input
    // for the caller.
    if (isZeroNext()) {
        advance(1);
    } else if (isNonZeroDigitNext()) {
        while (isDigitNext()) {
            unsigned digit = static_cast<unsigned>(digitValue(peekChar()));
            advance(1);
            // Tested before multiplying, so magnitude cannot overflow. After 922337203685477580 a
            // last digit 8 is refused for a positive number but accepted for a negative one. The
            // limit holds even when a point or an exponent follows.
            if (magnitude > limitTens || (magnitude == limitTens && digit > limitUnits))
                throwOutOfRange();
            magnitude = magnitude * 10 + digit;
        }
    }

    double fraction = 0.0;
    double scale = 1.0;
    bool point = false;
    if (isNext(L'.')) {
        advance(1);
        point = true;
        while (isDigitNext()) {
            int digit = digitValue(peekChar());
            advance(1);
            scale *= 10.0;
            // For .25 this adds 2/10 and then 5/100. After very many digits scale becomes infinite
            // and further digits add zero.
            fraction += digit / scale;
        }
    }

    int64_t exponent = 0;
    bool negativeExponent = false;
    bool exponentMark = false;
    if (isNext(L'e') || isNext(L'E')) {
        advance(1);
        exponentMark = true;
        if (isNext(L'-')) {
            advance(1);
            negativeExponent = true;
        }
        if (isNext(L'+'))
            advance(1);
        while (isDigitNext()) {
            exponent = exponent * 10 + digitValue(peekChar());
            advance(1);
            // Checked after each digit, so exponent cannot overflow its 64 bits, however many
            // digits follow.
            if (exponent > std::numeric_limits<int32_t>::max())
                throwOutOfRange();
        }
    }

    // Without a fraction or an exponent the integer stays exact; a double
    // would round integers beyond 2^53.
    if ((!point && !exponentMark) || (fraction == 0.0 && exponent == 0)) {
        // Negated while unsigned, because 2^63 has no positive int64_t: 0 - 2^63 is again 2^63,
        // which the cast turns into the minimum. Numbers such as 1.0 and 1e0 come here too.
        int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        return P<IVariant>(make<CVariantInt64>(value));
    }

    double value = static_cast<double>(magnitude) + fraction;
    if (negative)
        value = -value;
    // One rounding per step, as the digits were written; a value that has
    // reached zero or left the range of doubles changes no further.
    for (int64_t i = 0; i < exponent && value != 0.0 && std::isfinite(value); ++i)
        value = negativeExponent ? value / 10.0 : value * 10.0;
    // Reached by numbers such as 1e400; one too small, such as 1e-400, ends as zero and is
    // accepted.
    if (!std::isfinite(value))
        throwOutOfRange();

    // The written form counts, not just the value: 1e1 becomes the integer 10, but 1e2 and 2.5e1
    // become doubles although they are whole.
    if (std::fabs(fraction) >= 0.00001 || exponent > 1 || value != std::trunc(value))
        return P<IVariant>(make<CVariantDouble>(value));
    // 2^63 is exact as a double; every whole double below it fits.
    if (value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        throwOutOfRange();
    return P<IVariant>(make<CVariantInt64>(static_cast<int64_t>(value)));
}

P<IVariant> CJsonParser::parseBool() {
    peekChar();
    wchar_t letters[4];
    // Four letters cover "true" and all but the last of "false", so one read serves both. Words
    // starting with T or F also arrive here and fail the comparison.
    readCharsFully(letters, 4);
    if (std::wmemcmp(letters, L"true", 4) == 0)
        return P<IVariant>(make<CVariantBoolean>(true));
    if (std::wmemcmp(letters, L"fals", 4) == 0 && peekChar() == L'e') {
        advance(1);
        return P<IVariant>(make<CVariantBoolean>(false));
    }
    throw CJsonParserError(String("could not parse boolean value"));
}

P<IVariant> CJsonParser::parseNull() {
    // Case is ignored letter by letter, so NuLl is read as well.
    for (wchar_t letter : {L'n', L'u', L'l', L'l'})
        expectCharAnyCase(letter);
    return P<IVariant>(make<CVariantNull>());
}

} // namespace kivo
