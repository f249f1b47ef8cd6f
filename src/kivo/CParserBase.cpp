/*
 * Gives parsers one character-reading interface over two sources: a peekable stream, or a text
 * held in memory as wide characters. A non-null m_begin marks text mode, where m_next moves
 * towards m_end; otherwise the calls go to m_input. setInput or setTextInput chooses the source
 * and resets the other. Peeking leaves the position alone, while reading, advancing and taking
 * move it.
 */
#include "kivo/CParserBase.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CParseError.h"
#include "kivo/CStringFormat.h"
#include "kivo/IInStream.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace kivo {

namespace {

[[noreturn]] void throwEndOfStream() {
    throw CParseError(String("unexpected end of stream"));
}

String charText(wchar_t c) {
    return String::fromWChar(&c, 1);
}

bool isIgnored(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

} // namespace

CParserBase::CParserBase() : m_begin(nullptr), m_next(nullptr), m_end(nullptr) {}

CParserBase::~CParserBase() {}

void CParserBase::setInput(IInStream* source) {
    m_input = CPeekableInStream::create(source);
    m_text = String();
    // Null pointers select stream mode and make each m_next < m_end test fail.
    m_begin = m_next = m_end = nullptr;
}

void CParserBase::setTextInput(const String& text) {
    static const wchar_t kNoUnits[] = L"";
    // With no stream, peeking past the last character of the text reports the end.
    m_input = nullptr;
    m_text = String::toWChar(text);
    const wchar_t* units = static_cast<const wchar_t*>(m_text->getData());
    const size_t count = units ? static_cast<size_t>(m_text->getByteLength()) / sizeof(wchar_t) : 0;
    // An empty text may have no data, yet m_begin must be non-null to mark text mode.
    m_begin = m_next = units ? units : kNoUnits;
    // The input ends at the first NUL: "ab", NUL, "cd" is read as "ab".
    const wchar_t* nul = std::wmemchr(m_begin, L'\0', count);
    m_end = nul ? nul : m_begin + count;
}

bool CParserBase::hasMoreInStream() {
    return m_input && !m_input->isEndOfStream();
}

bool CParserBase::tryPeekChar(wchar_t& c) {
    if (m_next < m_end) {
        c = *m_next;
        return true;
    }
    if (!m_input)
        return false;
    int32_t got = m_input->peek(&c, sizeof c);
    // Undoes the peek, so the next peek or read sees the same character.
    m_input->rewindPeek();
    // Fewer bytes than a whole character at the stream's end count as no character.
    return got == sizeof c;
}

wchar_t CParserBase::peekCharAtEnd() {
    wchar_t c = 0;
    if (!tryPeekChar(c))
        throwEndOfStream();
    return c;
}

void CParserBase::advance(int32_t count) {
    if (count <= 0)
        return;
    if (m_begin) {
        // As a stream's full skip does: what is left is consumed, then it fails.
        if (count > m_end - m_next) {
            m_next = m_end;
            throw CEndOfStreamError();
        }
        m_next += count;
        return;
    }
    m_input->skipFully(count * static_cast<int32_t>(sizeof(wchar_t)));
}

// Reads from the stream only; in text mode m_input is null, so this reports the end of input.
wchar_t CParserBase::readCharAtEnd() {
    wchar_t c = 0;
    if (!m_input || m_input->read(&c, sizeof c) != sizeof c)
        throwEndOfStream();
    return c;
}

// Counts bytes, not characters, in both modes: after three characters of a text it is 3 *
// sizeof(wchar_t).
int64_t CParserBase::getPosition() {
    if (m_begin)
        return static_cast<int64_t>(m_next - m_begin) * static_cast<int64_t>(sizeof(wchar_t));
    return m_input ? m_input->getPosition() : 0;
}

int32_t CParserBase::readChars(wchar_t* out, int32_t count) {
    if (!m_begin)
        return m_input->read(out, count * static_cast<int32_t>(sizeof(wchar_t))) / static_cast<int32_t>(sizeof(wchar_t));
    int32_t n = static_cast<int32_t>(std::min<ptrdiff_t>(count, m_end - m_next));
    std::wmemcpy(out, m_next, static_cast<size_t>(n));
    m_next += n;
    return n;
}

void CParserBase::readCharsFully(wchar_t* out, int32_t count) {
    if (!m_begin) {
        m_input->readFully(out, count * static_cast<int32_t>(sizeof(wchar_t)));
        return;
    }
    // The characters that were left are already copied and consumed when this throws.
    if (readChars(out, count) != count)
        throw CEndOfStreamError();
}

// Appends to text and leaves the stop character unread. Reaching the end of input also ends the
// run, without an error, so the caller has to check which of the two happened.
void CParserBase::takeCharsUntil(std::wstring& text, wchar_t stop, wchar_t stopToo) {
    if (m_begin) {
        // A whole run at once from the text's buffer.
        const wchar_t* run = m_next;
        while (m_next < m_end && *m_next != stop && *m_next != stopToo)
            ++m_next;
        text.append(run, static_cast<size_t>(m_next - run));
        return;
    }
    wchar_t c = 0;
    while (tryPeekChar(c) && c != stop && c != stopToo) {
        text += c;
        advance(1);
    }
}

// Offers a run without copying, in text mode only. run points into the text's buffer and is good
// only until the input is replaced. On false nothing is consumed and the outputs are untouched, so
// the caller can fall back to takeCharsUntil.
bool CParserBase::takeRunBefore(wchar_t stop, wchar_t stopToo, const wchar_t*& run, int32_t& length) {
    if (!m_begin)
        return false;
    const wchar_t* end = m_next;
    while (end < m_end && *end != stop && *end != stopToo)
        ++end;
    // Meeting stopToo first, or the end, is a refusal: with stop '"' and stopToo '\', the text
    // ab"c gives a run of 2, but a\b" gives none.
    if (end == m_end || *end != stop)
        return false;
    run = m_next;
    length = static_cast<int32_t>(end - m_next);
    m_next = end;
    return true;
}

void CParserBase::expectChar(wchar_t expected) {
    // Consumes the character even on a mismatch, so the position reported below lies just after
    // it.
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
    // Only peeks, leaving expectChar to consume the character; on a mismatch the last branch makes
    // it fail, naming the character as the caller gave it.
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
    // The text's buffer is scanned in place; a stream is peeked at.
    while (m_next < m_end && isIgnored(*m_next))
        ++m_next;
    wchar_t c = 0;
    while (!m_begin && tryPeekChar(c) && isIgnored(c))
        advance(1);
    // Something must follow the skipped characters: an input already at its end fails here too.
    if (!hasMore())
        throw CParseError(String("end of stream found while advancing ignored chars"));
}

bool CParserBase::isNext(wchar_t expected) {
    wchar_t c = 0;
    return tryPeekChar(c) && c == expected;
}

bool CParserBase::isDigitNext() {
    wchar_t c = 0;
    return tryPeekChar(c) && digitValue(c) >= 0;
}

bool CParserBase::isNonZeroDigitNext() {
    wchar_t c = 0;
    return tryPeekChar(c) && digitValue(c) > 0;
}

} // namespace kivo
