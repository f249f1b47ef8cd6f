/*
 * Serves a text's bytes as a stream by copying them into a memory block and forwarding the stream
 * calls to a CMemoryIOStream over it. The constructors differ only in how they measure the text;
 * positions, sizes and counts are the inner stream's own. getURI alone is answered here, with
 * null.
 */
#include "kivo/CStringInStream.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/IURI.h"

#include <cstring>
#include <cwchar>
#include <limits>

namespace kivo {

namespace {

P<CMemoryIOStream> streamOver(const void* text, size_t byteLength) {
    // The block takes its length as int32_t, so a longer text is refused before the cast could
    // change the number.
    if (byteLength > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw CInvalidArgError(String("text"), String("kivo::CStringInStream::CStringInStream"));
    return CMemoryIOStream::create(CMemoryBlock::create(static_cast<int32_t>(byteLength), text).get());
}

// A null text would be measured through; it is refused instead.
template <class Char>
const Char* requireText(const Char* text) {
    if (!text)
        throw CInvalidArgError(String("text"), String("kivo::CStringInStream::CStringInStream"));
    return text;
}

} // namespace

// requireText runs inside the measuring call, so a null pointer throws before strlen reads through
// it.
CStringInStream::CStringInStream(const char* text)
    : m_inner(streamOver(text, std::strlen(requireText(text)))) {}

// wcslen counts units while the block needs bytes: with two-byte units "ab" gives 2 * 2 = 4.
CStringInStream::CStringInStream(const wchar_t* text)
    : m_inner(streamOver(text, std::wcslen(requireText(text)) * sizeof(wchar_t))) {}

CStringInStream::~CStringInStream() {}

int64_t CStringInStream::getPosition() {
    return m_inner->getPosition();
}

int64_t CStringInStream::getSize() {
    return m_inner->getSize();
}

bool CStringInStream::isClosed() {
    return m_inner->isClosed();
}

void CStringInStream::close() {
    m_inner->close();
}

P<IURI> CStringInStream::getURI() {
    return nullptr;
}

void CStringInStream::readFully(void* buffer, int32_t count) {
    m_inner->readFully(buffer, count);
}

int32_t CStringInStream::read(void* buffer, int32_t count) {
    return m_inner->read(buffer, count);
}

int32_t CStringInStream::readBuffer(void* buffer, int32_t count) {
    return m_inner->readBuffer(buffer, count);
}

void CStringInStream::skipFully(int32_t count) {
    m_inner->skipFully(count);
}

int32_t CStringInStream::skip(int32_t count) {
    return m_inner->skip(count);
}

int32_t CStringInStream::skipBytes(int32_t count) {
    return m_inner->skipBytes(count);
}

bool CStringInStream::isEndOfStream() {
    return m_inner->isEndOfStream();
}

} // namespace kivo
