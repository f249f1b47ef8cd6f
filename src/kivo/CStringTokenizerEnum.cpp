/*
 * Walks a zero-terminated wide copy with one cursor: next() moves it through advance(), while
 * count() runs the same step on a cursor of its own, so both agree on what a piece is.
 */
#include "kivo/CStringTokenizerEnum.h"

namespace kivo {

namespace {

// Moves cursor past the next piece and its separator; the piece's length.
int advance(const wchar_t*& cursor, wchar_t separator) {
    const wchar_t* start = cursor;
    while (*cursor && *cursor != separator)
        ++cursor;
    int length = static_cast<int>(cursor - start);
    // Stays on the terminator, since a step past it would read beyond the copy.
    if (*cursor)
        ++cursor;
    return length;
}

} // namespace

CStringTokenizerEnum::CStringTokenizerEnum(const String& text, wchar_t separator)
    : m_separator(separator),
      m_text(text),
      m_copy(static_cast<const wchar_t*>(String::toWChar(text)->getData())),
      m_cursor(m_copy.c_str()) {}

CStringTokenizerEnum::~CStringTokenizerEnum() {}

bool CStringTokenizerEnum::hasMore() const {
    return *m_cursor != 0;
}

String CStringTokenizerEnum::next() {
    if (!*m_cursor)
        return String(nullptr);
    const wchar_t* start = m_cursor;
    int length = advance(m_cursor, m_separator);
    // The cursor has already passed the separator, so a null string here need not mean the end;
    // hasMore() tells.
    if (length == 0)
        return String(nullptr);
    return String::fromWChar(start, length);
}

int32_t CStringTokenizerEnum::count() const {
    int32_t pieces = 0;
    for (const wchar_t* cursor = m_copy.c_str(); *cursor; ++pieces)
        advance(cursor, m_separator);
    return pieces;
}

} // namespace kivo
