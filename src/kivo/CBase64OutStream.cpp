/*
 * Collects the written bytes in memory and sends them to the target as Base64 text when flushed.
 * write() only adds to m_collected; flush() encodes everything collected into one block, writes it
 * and empties the collection. m_unwritten links them: close() and the destructor flush only while
 * it is set and the target is open. Position and size are those of the target and leave out bytes
 * not yet flushed.
 */
#include "kivo/CBase64OutStream.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryManager.h"

#include <limits>

namespace kivo {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int32_t kCollectCapacity = 0x100000;

} // namespace

// m_unwritten starts as true, so a stream closed without any write still sends the text of zero
// bytes, a single NUL.
CBase64OutStream::CBase64OutStream(IOutStream* target, IMemoryManager* manager)
    : m_target(target), m_memoryManager(CMemoryManager::orOwn(manager)),
      m_collected(CMemoryIOStream::createEmpty(*m_memoryManager, kCollectCapacity)), m_unwritten(true) {
    if (!target)
        throw CInvalidArgError(String("target"), String("kivo::CBase64OutStream::CBase64OutStream"));
}

CBase64OutStream::~CBase64OutStream() {
    try {
        // Flushes but leaves the target open; only close() closes it.
        if (m_unwritten && !m_target->isClosed())
            flush();
    } catch (...) {
        // A destructor has no caller to tell.
    }
}

int64_t CBase64OutStream::encodedLength(int32_t length) {
    // Adding 5 rounds up: 1 byte gives 13 / 6, so 2 characters, 2 bytes give 3 and 3 bytes give 4.
    return (static_cast<int64_t>(length) * 8 + 5) / 6;
}

// The text needs room for encodedLength(length) characters and the terminator.
void CBase64OutStream::encode(const uint8_t* bytes, int32_t length, char* text) {
    const uint8_t* b = bytes;
    for (int32_t groups = length / 3; groups > 0; --groups, b += 3) {
        *text++ = kAlphabet[b[0] >> 2];
        *text++ = kAlphabet[((b[0] & 3) << 4) | (b[1] >> 4)];
        *text++ = kAlphabet[((b[1] & 15) << 2) | (b[2] >> 6)];
        *text++ = kAlphabet[b[2] & 63];
    }
    // The rest is written without padding: the single byte 4D becomes "TQ".
    switch (length % 3) {
    case 1:
        *text++ = kAlphabet[b[0] >> 2];
        *text++ = kAlphabet[(b[0] & 3) << 4];
        break;
    case 2:
        *text++ = kAlphabet[b[0] >> 2];
        *text++ = kAlphabet[((b[0] & 3) << 4) | (b[1] >> 4)];
        *text++ = kAlphabet[(b[1] & 15) << 2];
        break;
    }
    *text = '\0';
}

int64_t CBase64OutStream::getPosition() {
    return m_target->getPosition();
}

int64_t CBase64OutStream::getSize() {
    return m_target->getSize();
}

bool CBase64OutStream::isClosed() {
    return m_target->isClosed();
}

void CBase64OutStream::close() {
    // Closing must not lose what was written but not yet flushed.
    if (m_unwritten && !m_target->isClosed())
        flush();
    m_target->close();
}

P<IURI> CBase64OutStream::getURI() {
    return m_target->getURI();
}

void CBase64OutStream::write(const void* data, int32_t count) {
    m_collected->write(data, count);
    // An empty write leaves the flag alone, so closing after a flush does not send another
    // terminator.
    if (count > 0)
        m_unwritten = true;
}

int32_t CBase64OutStream::writeAndCount(const void* data, int32_t count) {
    write(data, count);
    return count;
}

void CBase64OutStream::flush() {
    P<IMemoryBlock> bytes = m_collected->getMemoryBlock();
    // One more for the NUL, which is written to the target with the text.
    int64_t textSize = encodedLength(bytes->getSize()) + 1;
    // A text beyond one block cannot be written in one piece.
    if (textSize > std::numeric_limits<int32_t>::max())
        throw CInvalidArgError(String("collected bytes"), String("kivo::CBase64OutStream::flush"), this);
    P<IMemoryBlock> text = m_memoryManager->allocate(static_cast<int32_t>(textSize));
    char* characters = reinterpret_cast<char*>(text->getData());
    encode(bytes->getData(), bytes->getSize(), characters);
    // Runs before the collection is cleared: if it throws, the bytes and the flag remain for a
    // later flush.
    m_target->write(characters, static_cast<int32_t>(textSize));
    // Written: the text of these bytes must not reach the target again.
    m_collected->clear();
    // Reset before the target is flushed, so a failure there does not make close() write a further
    // text.
    m_unwritten = false;
    m_target->flush();
}

} // namespace kivo
