#include "kivo/CStringOutStream.h"

#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IURI.h"

namespace kivo {

namespace {

constexpr int32_t kDefaultSize = 65535;

} // namespace

CStringOutStream::CStringOutStream(int32_t initialSize)
    : m_inner(CMemoryIOStream::create(CMemoryBlock::create(initialSize == 0 ? kDefaultSize : initialSize).get())),
      m_closed(false), m_written(0) {}

CStringOutStream::~CStringOutStream() {}

int64_t CStringOutStream::getPosition() {
    return m_inner->getPosition();
}

int64_t CStringOutStream::getSize() {
    return m_written;
}

bool CStringOutStream::isClosed() {
    return m_closed;
}

void CStringOutStream::close() {
    m_closed = true;
}

P<IURI> CStringOutStream::getURI() {
    return nullptr;
}

// Counted only once the inner stream took the bytes, so a refused write
// (a negative count, a null buffer) leaves no phantom bytes in the text.
void CStringOutStream::write(const void* data, int32_t count) {
    m_inner->write(data, count);
    m_written += count;
}

int32_t CStringOutStream::writeAndCount(const void* data, int32_t count) {
    int32_t n = m_inner->writeAndCount(data, count);
    m_written += count;
    return n;
}

void CStringOutStream::flush() {
    m_inner->flush();
}

String CStringOutStream::getString() {
    P<IMemoryBlock> block = m_inner->getMemoryBlock();
    return String::fromCodePage(reinterpret_cast<const char*>(block->getData()), m_written);
}

} // namespace kivo
