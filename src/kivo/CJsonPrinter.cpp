#include "kivo/CJsonPrinter.h"

#include "kivo/CDouble.h"
#include "kivo/CInt.h"
#include "kivo/CInt64.h"
#include "kivo/CVariantArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt32.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantMap.h"
#include "kivo/CVariantNull.h"
#include "kivo/CVariantString.h"
#include "kivo/CVariantUInt64.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/ICharEncoding.h"
#include "kivo/StdWString.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

namespace kivo {

namespace {

// The node as exactly class T, else null. The variant classes keep the
// default cast resolution, so for a node of exactly such a class this test
// answers as the cast protocol would, at a fraction of its cost.
template <class T>
const T* exactly(const IVariant* node, const std::type_info& type) {
    return type == typeid(T) ? static_cast<const T*>(dynamic_cast<const void*>(node)) : nullptr;
}

// The decimal digits of value, with a leading '-' when negative: the text of
// CInt::toString and CInt64::toString, written straight into the output.
void appendDecimal(int64_t value, std::wstring& out) {
    wchar_t digits[20];
    wchar_t* first = digits + 20;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    for (; magnitude > UINT32_MAX; magnitude /= 10)
        *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
    // Most values fit 32 bits, whose division is far cheaper on this target.
    uint32_t low = static_cast<uint32_t>(magnitude);
    do {
        *--first = static_cast<wchar_t>(L'0' + low % 10);
        low /= 10;
    } while (low);
    if (value < 0)
        out += L'-';
    out.append(first, static_cast<size_t>(digits + 20 - first));
}

// The escape of a unit that needs one: the short form where JSON has one,
// else \u and four hexadecimal digits.
void appendEscape(wchar_t unit, std::wstring& out) {
    switch (unit) {
    case L'\\': out += L"\\\\"; return;
    case L'"': out += L"\\\""; return;
    case L'\b': out += L"\\b"; return;
    case L'\f': out += L"\\f"; return;
    case L'\n': out += L"\\n"; return;
    case L'\r': out += L"\\r"; return;
    case L'\t': out += L"\\t"; return;
    default: {
        static const wchar_t kHex[] = L"0123456789abcdef";
        const wchar_t escaped[] = {L'\\', L'u', L'0', L'0', kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
        out.append(escaped, 6);
        return;
    }
    }
}

// The units of UTF-16 text with the escapes applied; runs of characters that
// need none go to the output at once.
void appendEscapedUnits(const IString& units, std::wstring& out) {
    const wchar_t* data = static_cast<const wchar_t*>(units.getData());
    if (!data)
        return;
    const wchar_t* end = data + units.getByteLength() / sizeof(wchar_t);
    const wchar_t* run = data;
    for (const wchar_t* unit = data; unit != end; ++unit) {
        // Escaped are the backslash, the quotation mark and every control
        // character below U+0020, which JSON does not allow raw in a string;
        // letters, digits and most marks are let through by one or two tests.
        const wchar_t c = *unit;
        if (c > L'"' ? c != L'\\' : c >= L' ' && c != L'"')
            continue;
        out.append(run, unit);
        appendEscape(c, out);
        run = unit + 1;
    }
    out.append(run, end);
}

} // namespace

CJsonPrinter::CJsonPrinter(bool pretty) : m_pretty(pretty) {}

String CJsonPrinter::print(const IVariant* node) {
    if (!node)
        return String(nullptr);
    std::wstring out;
    printNode(node, out);
    // Every class the printer knows writes something.
    if (out.empty())
        return String(nullptr);
    return stringOf(out);
}

void CJsonPrinter::printInPieces(const IVariant* node, size_t pieceUnits, const PieceWriter& write) {
    std::wstring out;
    // An element may overrun the piece before the next check.
    out.reserve(pieceUnits + pieceUnits / 4);
    m_write = &write;
    m_pieceUnits = pieceUnits;
    try {
        printNode(node, out);
    } catch (...) {
        m_write = nullptr;
        throw;
    }
    m_write = nullptr;
    if (!out.empty())
        write(out);
}

String CJsonPrinter::escape(const String& text) {
    std::wstring out;
    appendEscaped(text, out);
    return stringOf(out);
}

// The classes a settings file is mostly made of, told apart by their exact
// class; every other node goes through the cast protocol.
void CJsonPrinter::printNode(const IVariant* node, std::wstring& out) {
    if (!node)
        return;
    const std::type_info& type = typeid(*node);
    if (const CVariantMap* map = exactly<CVariantMap>(node, type))
        printMap(*map, out);
    else if (const CVariantString* string = exactly<CVariantString>(node, type))
        printString(string->getValue(), out);
    else if (const CVariantInt64* int64 = exactly<CVariantInt64>(node, type))
        appendDecimal(int64->getValue(), out);
    else if (const CVariantBoolean* boolean = exactly<CVariantBoolean>(node, type))
        out += boolean->getValue() ? L"true" : L"false";
    else
        printByCast(node, out);
}

void CJsonPrinter::printByCast(const IVariant* node, std::wstring& out) {
    if (const CVariantMap* map = cast<CVariantMap>(node)) {
        printMap(*map, out);
    } else if (const CVariantArray* array = cast<CVariantArray>(node)) {
        printArray(*array, out);
    } else if (const CVariantString* string = cast<CVariantString>(node)) {
        printString(string->getValue(), out);
    } else if (const CVariantInt32* int32 = cast<CVariantInt32>(node)) {
        appendDecimal(int32->getValue(), out);
    } else if (const CVariantInt64* int64 = cast<CVariantInt64>(node)) {
        appendDecimal(int64->getValue(), out);
    } else if (const CVariantUInt64* uint64 = cast<CVariantUInt64>(node)) {
        appendDecimal(static_cast<int64_t>(uint64->getValue()), out);
    } else if (const CVariantBoolean* boolean = cast<CVariantBoolean>(node)) {
        out += boolean->getValue() ? L"true" : L"false";
    } else if (const CVariantDouble* number = cast<CVariantDouble>(node)) {
        double value = number->getValue();
        out += std::isfinite(value) ? wideOf(CDouble::toString(value)) : std::wstring(L"null");
    } else if (cast<CVariantNull>(node)) {
        out += L"null";
    }
}

void CJsonPrinter::printArray(const CVariantArray& array, std::wstring& out) {
    open(L'[', out);
    for (int32_t i = 0; i < array.getCount(); ++i) {
        beginItem(i, out);
        P<IVariant> element = array.get(i);
        printNode(element.get(), out);
        endPieceIfFull(out);
    }
    close(L']', out);
}

void CJsonPrinter::printMap(const CVariantMap& map, std::wstring& out) {
    open(L'{', out);
    int32_t i = 0;
    map.forEachEntry([&](const String& key, const IVariant* value) {
        beginItem(i++, out);
        out += L'"';
        appendEscaped(key, out);
        out.append(L"\": ", m_pretty ? 3 : 2);
        printNode(value, out);
        endPieceIfFull(out);
    });
    close(L'}', out);
}

void CJsonPrinter::printString(const String& text, std::wstring& out) {
    out += L'"';
    appendEscaped(text, out);
    out += L'"';
}

void CJsonPrinter::open(wchar_t bracket, std::wstring& out) {
    out += bracket;
    if (m_pretty) {
        out += L'\n';
        m_indent += L'\t';
    }
}

void CJsonPrinter::beginItem(int index, std::wstring& out) {
    if (index > 0)
        out.append(L",\n", m_pretty ? 2 : 1);
    if (m_pretty)
        out += m_indent;
}

void CJsonPrinter::close(wchar_t bracket, std::wstring& out) {
    if (m_pretty) {
        m_indent.pop_back();
        out += L'\n';
        out += m_indent;
    }
    out += bracket;
}

void CJsonPrinter::endPieceIfFull(std::wstring& out) {
    if (m_write && out.size() >= m_pieceUnits) {
        (*m_write)(out);
        out.clear();
    }
}

void CJsonPrinter::appendEscaped(const String& text, std::wstring& out) {
    // Text held in UTF-16 is read in place: String::toWChar gives the same
    // units, but asks the instance registry for its null string every time.
    if (text->hasEncoding(ICharEncoding::kUTF16Id))
        appendEscapedUnits(*text, out);
    else
        appendEscapedUnits(*String::toWChar(text), out);
}

} // namespace kivo
