#include "kivo/CStringLineTokenizerEnum.h"

namespace kivo {

namespace {

// The null string has no buffer at all.
std::wstring wideCopyOf(const String& text) {
    String wide = String::toWChar(text);
    const wchar_t* data = static_cast<const wchar_t*>(wide->getData());
    return data ? std::wstring(data) : std::wstring();
}

bool isBreak(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

// Moves cursor past the next line and the run of breaks behind it; the
// line's length.
int advance(const wchar_t*& cursor) {
    const wchar_t* start = cursor;
    while (*cursor && !isBreak(*cursor))
        ++cursor;
    int length = static_cast<int>(cursor - start);
    while (isBreak(*cursor))
        ++cursor;
    return length;
}

} // namespace

CStringLineTokenizerEnum::CStringLineTokenizerEnum(const String& text)
    : m_copy(wideCopyOf(text)), m_cursor(m_copy.c_str()) {}

CStringLineTokenizerEnum::~CStringLineTokenizerEnum() {}

P<CStringLineTokenizerEnum> CStringLineTokenizerEnum::create(const String& text) {
    return make<CStringLineTokenizerEnum>(text);
}

bool CStringLineTokenizerEnum::hasMore() const {
    return *m_cursor != 0;
}

String CStringLineTokenizerEnum::next() {
    const wchar_t* start = m_cursor;
    int length = advance(m_cursor);
    if (length == 0)
        return String();
    return String::fromWChar(start, length);
}

void CStringLineTokenizerEnum::reset() {
    m_cursor = m_copy.c_str();
}

int32_t CStringLineTokenizerEnum::getLineCount() const {
    int32_t lines = 0;
    for (const wchar_t* cursor = m_copy.c_str(); *cursor; ++lines)
        advance(cursor);
    return lines;
}

} // namespace kivo
