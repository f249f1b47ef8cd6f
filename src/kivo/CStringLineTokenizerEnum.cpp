#include "kivo/CStringLineTokenizerEnum.h"

#include "kivo/CWCharString.h"
#include "kivo/Unicode.h"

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
    : m_copy(wideCopyOf(text)), m_start(m_copy.c_str()), m_cursor(m_start) {}

// Reading up to the first U+0000 of the text's own buffer gives the lines
// that a copy up to it gives.
CStringLineTokenizerEnum::CStringLineTokenizerEnum(const String& text, Sharing)
    : m_shared(String::toWChar(text)) {
    const wchar_t* data = static_cast<const wchar_t*>(m_shared->getData());
    m_start = data ? data : m_copy.c_str();
    m_cursor = m_start;
}

CStringLineTokenizerEnum::~CStringLineTokenizerEnum() {}

P<CStringLineTokenizerEnum> CStringLineTokenizerEnum::create(const String& text) {
    return make<CStringLineTokenizerEnum>(text);
}

P<CStringLineTokenizerEnum> CStringLineTokenizerEnum::createSharing(const String& text) {
    return P<CStringLineTokenizerEnum>::takeOver(new CStringLineTokenizerEnum(text, Sharing()));
}

bool CStringLineTokenizerEnum::hasMore() const {
    return *m_cursor != 0;
}

String CStringLineTokenizerEnum::next() {
    const wchar_t* start = m_cursor;
    int length = advance(m_cursor);
    if (length == 0)
        return String();
    // String::fromWChar's string, with its characters counted inline rather
    // than through the encoding one call each.
    return String(CWCharString::create(start, 2 * length, utf16CharCount(start, length), CString::kCopy));
}

void CStringLineTokenizerEnum::reset() {
    m_cursor = m_start;
}

int32_t CStringLineTokenizerEnum::getLineCount() const {
    int32_t lines = 0;
    for (const wchar_t* cursor = m_start; *cursor; ++lines)
        advance(cursor);
    return lines;
}

} // namespace kivo
