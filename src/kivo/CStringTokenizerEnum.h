// Splits a text at one separator character and hands out the pieces one at
// a time (paths at "/", queries at "&"). It reads a private wide copy, so the
// caller's string may change or go away meanwhile. Usually lives on the stack.
#pragma once

#include "kivo/CObject.h"
#include "kivo/String.h"

#include <cstdint>
#include <string>

namespace kivo {

class CStringTokenizerEnum : public CObject {
public:
    // The copy ends at the text's first U+0000.
    CStringTokenizerEnum(const String& text, wchar_t separator);
    CStringTokenizerEnum(const CStringTokenizerEnum&) = delete;
    CStringTokenizerEnum& operator=(const CStringTokenizerEnum&) = delete;
    ~CStringTokenizerEnum() override;

    bool hasMore() const;
    // The next piece as a new wide string; the null string for an empty piece
    // (a leading separator or two in a row) and at the end. A final separator
    // yields no empty piece after it.
    String next();
    // The number of pieces of the whole text, wherever the cursor stands.
    int32_t count() const;

private:
    wchar_t m_separator;
    String m_text;
    std::wstring m_copy;
    const wchar_t* m_cursor;
};

} // namespace kivo
