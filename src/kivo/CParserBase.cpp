#include "kivo/CParserBase.h"

#include "kivo/CParseError.h"
#include "kivo/CStringFormat.h"
#include "kivo/IInStream.h"

#include <cwctype>

namespace kivo {

namespace {

[[noreturn]] void throwEndOfStream() {
    throw CParseError(String("unexpected end of stream"));
}

String charText(wchar_t c) {
    return String::fromWChar(&c, 1);
}

} // namespace

CParserBase::CParserBase() {}

CParserBase::~CParserBase() {}

void CParserBase::setInput(IInStream* source) {
    m_input = CPeekableInStream::create(source);
}

bool CParserBase::hasMore() {
    return m_input && !m_input->isEndOfStream();
}

bool CParserBase::tryPeekChar(wchar_t& c) {
    if (!m_input)
        return false;
    int32_t got = m_input->peek(&c, sizeof c);
    m_input->rewindPeek();
    return got == sizeof c;
}

wchar_t CParserBase::peekChar() {
    wchar_t c = 0;
    if (!tryPeekChar(c))
        throwEndOfStream();
    return c;
}

void CParserBase::advance(int32_t count) {
    if (count > 0)
        m_input->skipFully(count * static_cast<int32_t>(sizeof(wchar_t)));
}

wchar_t CParserBase::readChar() {
    wchar_t c = 0;
    if (!m_input || m_input->read(&c, sizeof c) != sizeof c)
        throwEndOfStream();
    return c;
}

int64_t CParserBase::getPosition() {
    return m_input ? m_input->getPosition() : 0;
}

void CParserBase::expectChar(wchar_t expected) {
    wchar_t found = readChar();
    if (found == expected)
        return;
    CStringFormat message(String("Expected char '%s' not found at postion %d - found '%s'"));
    message.doString(charText(expected));
    message.doInt(getPosition(), true);
    message.doString(charText(found));
    throw CParseError(message.toString());
}

void CParserBase::expectCharAnyCase(wchar_t expected) {
    wchar_t next = peekChar();
    wchar_t upper = static_cast<wchar_t>(std::towupper(expected));
    wchar_t lower = static_cast<wchar_t>(std::towlower(expected));
    if (next == upper)
        expectChar(upper);
    else if (next == lower)
        expectChar(lower);
    else
        expectChar(expected);
}

void CParserBase::skipIgnoredChars() {
    wchar_t c = 0;
    while (tryPeekChar(c) && (c == L'\t' || c == L'\n' || c == L'\r' || c == L' '))
        advance(1);
    if (!hasMore())
        throw CParseError(String("end of stream found while advancing ignored chars"));
}

bool CParserBase::isNext(wchar_t expected) {
    wchar_t c = 0;
    return tryPeekChar(c) && c == expected;
}

bool CParserBase::isZeroNext() {
    wchar_t c = 0;
    return tryPeekChar(c) && c == L'0';
}

bool CParserBase::isDigitNext() {
    wchar_t c = 0;
    return tryPeekChar(c) && digitValue(c) >= 0;
}

bool CParserBase::isNonZeroDigitNext() {
    wchar_t c = 0;
    return tryPeekChar(c) && digitValue(c) > 0;
}

int CParserBase::digitValue(wchar_t c) {
    return c >= L'0' && c <= L'9' ? c - L'0' : -1;
}

} // namespace kivo
