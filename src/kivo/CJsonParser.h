// Reads JSON text into a tree of variants: the document is the first object
// or array in the text (anything before its opening bracket is skipped,
// nothing after its closing bracket is looked at). It reads more than the
// printer writes: the escapes \/ and \u, and null in any letter case; true
// and false only in lower case.
//
// A number without a fraction or an exponent is read exactly as a 64-bit
// integer; any other number is a double when its fraction is at least
// 0.00001, its exponent is above 1 in size, or its value is not whole, and
// an integer otherwise. Numbers outside the 64-bit range or beyond a double
// raise CJsonParserError, as does nesting deeper than kMaxDepth.
//
// No lock: a reader keeps its input between the calls of one reading.
#pragma once

#include "kivo/CParserBase.h"
#include "kivo/ICharEncoding.h"
#include "kivo/IVariant.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kivo {

class CVariantArray;
class CVariantMap;
class IInStream;
class IURI;

class CJsonParser : public CParserBase {
public:
    // Objects and arrays nested deeper than this are refused, so that the
    // recursive reading cannot exhaust the stack.
    static const int kMaxDepth = 512;

    CJsonParser();

    // The whole file, decoded by its byte-order mark or else as UTF-8, the
    // form the JSON store writes, when it is well-formed UTF-8 and in the
    // system code page when it is not; errors of reading the file pass through.
    P<IVariant> parse(const IURI& uri);
    // Null for an empty text; the text ends at its first U+0000. Read from
    // the text's own buffer, with the same results and errors as a stream.
    P<IVariant> parse(const String& text);
    // Reads the document from the stream, which becomes the input.
    P<IVariant> parseStream(const P<IInStream>& stream);

private:
    P<IVariant> parseDocument();
    void skipToDocument();
    P<IVariant> parseValue(int depth);
    P<CVariantMap> parseObject(int depth);
    P<CVariantArray> parseArray(int depth);
    String parseString();
    // An equal string of this reading's recent ones, else a new one kept among them.
    String recentString(const wchar_t* units, int32_t length);
    // Appends what the letter after a backslash stands for; after u or U it
    // reads the four digits that follow.
    void appendEscaped(std::wstring& text, wchar_t letter);
    P<IVariant> parseNumber();
    P<IVariant> parseBool();
    P<IVariant> parseNull();
    wchar_t readUnicodeEscape();

    // The objects of a document mostly repeat a few key names, and often
    // short values: during a reading a short string shares the String of an
    // equal one read before it (Strings never change), found in the slot
    // that holds the last short string whose text hashes to it.
    static const int32_t kShortString = 32;
    static const uint32_t kRecentStrings = 256;
    std::vector<P<IString>> m_recentStrings;
    // The UTF-16 encoding of the strings read, looked up once per reading.
    P<ICharEncoding> m_utf16;

    // The keys and values of the objects being read, innermost last.
    struct ObjectEntry {
        ObjectEntry(const String& key, P<IVariant>&& value) : key(key), value(std::move(value)) {}
        String key;
        P<IVariant> value;
    };
    std::vector<ObjectEntry> m_objectEntries;
};

} // namespace kivo
