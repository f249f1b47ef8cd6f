// Writes a tree of variants as JSON text, pretty (one element or member per
// line, indented by tabs) or compact (no white space outside strings). Keys
// come in the map's key order. The backslash, the quotation mark and \b \f
// \n \r \t have their short escapes; every other control character below
// U+0020 (U+0000 among them) is written as \u00 and two lower-case hex
// digits, as JSON requires, and every other character as it is. A double
// that is not finite, which JSON cannot hold, is written as null. No lock: a
// printer's indent changes while it prints.
#pragma once

#include "kivo/CObject.h"
#include "kivo/String.h"

#include <cstddef>
#include <functional>
#include <string>

namespace kivo {

class CVariantArray;
class CVariantMap;
class IVariant;

class CJsonPrinter : public CObject {
public:
    explicit CJsonPrinter(bool pretty);

    // The text of the node and of everything below it, without a byte-order
    // mark or a final line break; the null string for no node or a node of
    // a class the printer does not know.
    String print(const IVariant* node);
    // The same text handed to write in pieces of about pieceUnits units,
    // each ending after a whole element or member, nothing for no node or an
    // unknown one: for a caller that encodes a large document itself, so
    // that neither a String nor a wide text of all of it is made.
    using PieceWriter = std::function<void(const std::wstring& piece)>;
    void printInPieces(const IVariant* node, size_t pieceUnits, const PieceWriter& write);

    // The text with its backslashes, quotation marks and control characters
    // escaped.
    static String escape(const String& text);

private:
    void printNode(const IVariant* node, std::wstring& out);
    // Tells any node's class by casts: map, array, string, the integers,
    // boolean, double, null, in that order.
    void printByCast(const IVariant* node, std::wstring& out);
    void printArray(const CVariantArray& array, std::wstring& out);
    void printMap(const CVariantMap& map, std::wstring& out);
    void printString(const String& text, std::wstring& out);
    // Opens a container: its bracket, then in the pretty form a line break
    // and one more tab of indent.
    void open(wchar_t bracket, std::wstring& out);
    void beginItem(int index, std::wstring& out);
    void close(wchar_t bracket, std::wstring& out);
    // Hands out to the piece writer once it holds a piece, and empties it.
    void endPieceIfFull(std::wstring& out);

    static void appendEscaped(const String& text, std::wstring& out);

    const bool m_pretty;
    std::wstring m_indent;
    // Set while printing in pieces.
    const PieceWriter* m_write = nullptr;
    size_t m_pieceUnits = 0;
};

} // namespace kivo
