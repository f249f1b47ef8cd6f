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
#include "kivo/StdWString.h"

#include <cmath>

namespace kivo {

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

String CJsonPrinter::escape(const String& text) {
    std::wstring out;
    appendEscaped(text, out);
    return stringOf(out);
}

void CJsonPrinter::printNode(const IVariant* node, std::wstring& out) {
    if (const CVariantMap* map = cast<CVariantMap>(node)) {
        printMap(*map, out);
    } else if (const CVariantArray* array = cast<CVariantArray>(node)) {
        printArray(*array, out);
    } else if (const CVariantString* string = cast<CVariantString>(node)) {
        out += L'"';
        appendEscaped(string->getValue(), out);
        out += L'"';
    } else if (const CVariantInt32* int32 = cast<CVariantInt32>(node)) {
        out += wideOf(CInt::toString(int32->getValue()));
    } else if (const CVariantInt64* int64 = cast<CVariantInt64>(node)) {
        out += wideOf(CInt64::toString(int64->getValue()));
    } else if (const CVariantUInt64* uint64 = cast<CVariantUInt64>(node)) {
        out += wideOf(CInt64::toString(static_cast<int64_t>(uint64->getValue())));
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
    }
    close(L']', out);
}

void CJsonPrinter::printMap(const CVariantMap& map, std::wstring& out) {
    open(L'{', out);
    P<IArray> keys = map.getKeys();
    for (int32_t i = 0; i < keys->getCount(); ++i) {
        String key(cast<IString>(keys->get(i)));
        beginItem(i, out);
        out += L'"';
        appendEscaped(key, out);
        out += m_pretty ? L"\": " : L"\":";
        P<IVariant> value = map.get(key);
        printNode(value.get(), out);
    }
    close(L'}', out);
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
        out += m_pretty ? L",\n" : L",";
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

void CJsonPrinter::appendEscaped(const String& text, std::wstring& out) {
    for (wchar_t unit : wideOf(text)) {
        switch (unit) {
        case L'\\': out += L"\\\\"; break;
        case L'"': out += L"\\\""; break;
        case L'\b': out += L"\\b"; break;
        case L'\f': out += L"\\f"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default: out += unit; break;
        }
    }
}

} // namespace kivo
