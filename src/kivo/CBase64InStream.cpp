/*
 * Decodes Base64 text from a source stream and serves the bytes from memory. Every read and skip
 * ends in take(), which calls fill() once the decoded bytes are used up and the source still has
 * text. fill() collects that text, lets decode() write into the block behind m_decoded and rewinds
 * it. The end of the stream therefore depends on both the source and m_decoded.
 */
#include "kivo/CBase64InStream.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryManager.h"

#include <algorithm>

namespace kivo {

namespace {

constexpr int32_t kBufferCapacity = 0x100000;
constexpr uint32_t kCopyBufferSize = 1024;
constexpr uint8_t kNoDigit = 0x80;

struct DigitTable {
    uint8_t values[256];
    constexpr DigitTable() : values() {
        for (int i = 0; i < 256; ++i)
            values[i] = kNoDigit;
        // Relies on the letters and digits each being consecutive codes, as in ASCII.
        for (int i = 0; i < 26; ++i) {
            values['A' + i] = static_cast<uint8_t>(i);
            values['a' + i] = static_cast<uint8_t>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            values['0' + i] = static_cast<uint8_t>(52 + i);
        values['+'] = 62;
        values['/'] = 63;
    }
};

constexpr DigitTable kDigits;

} // namespace

// Members are initialised in the order of their declaration, so m_memoryManager has to be declared
// before m_decoded, which is created from it.
CBase64InStream::CBase64InStream(IInStream* source, IMemoryManager* manager)
    : m_source(source), m_memoryManager(CMemoryManager::orOwn(manager)),
      m_decoded(CMemoryIOStream::createEmpty(*m_memoryManager, kBufferCapacity)), m_delivered(0) {
    if (!source)
        throw CInvalidArgError(String("source"), String("kivo::CBase64InStream::CBase64InStream"));
}

CBase64InStream::~CBase64InStream() {}

int32_t CBase64InStream::decodedLength(int32_t length) {
    // The product is formed in 64 bits because length * 6 leaves the 32-bit range above 357913941.
    // 6 characters give 36 / 8, so 4 bytes.
    return static_cast<int32_t>(static_cast<int64_t>(length) * 6 / 8);
}

int32_t CBase64InStream::decode(const char* text, int32_t length, uint8_t* bytes) {
    int32_t characters = 0;
    // The terminator that CBase64OutStream writes ends the text here and is not decoded.
    while (characters < length && text[characters] != '\0')
        ++characters;
    const int32_t count = decodedLength(characters);
    auto digit = [text](int32_t i) { return static_cast<unsigned>(kDigits.values[static_cast<uint8_t>(text[i])]); };
    int32_t out = 0;
    int32_t i = 0;
    // 7 characters give a count of 5: the loop writes 3 bytes and both steps below one each. With
    // 6 the count is 4 and only the first runs; with 5 it is 3 and neither does. The tests against
    // count thus also keep digit() inside the text.
    for (; i + 4 <= characters; i += 4) {
        unsigned w = digit(i), x = digit(i + 1), y = digit(i + 2), z = digit(i + 3);
        bytes[out++] = static_cast<uint8_t>((w << 2) | (x >> 4));
        bytes[out++] = static_cast<uint8_t>((x << 4) | (y >> 2));
        bytes[out++] = static_cast<uint8_t>((y << 6) | z);
    }
    // A partial group gives what its characters reach: two characters one
    // byte, three characters two, a single one none.
    if (out < count)
        bytes[out++] = static_cast<uint8_t>((digit(i) << 2) | (digit(i + 1) >> 4));
    if (out < count)
        bytes[out++] = static_cast<uint8_t>((digit(i + 1) << 4) | (digit(i + 2) >> 2));
    return count;
}

void CBase64InStream::fill(int32_t count) {
    m_decoded->clear();
    P<CMemoryIOStream> text = CMemoryIOStream::createEmpty(*m_memoryManager, std::max(count, kBufferCapacity));
    // The text is collected completely before decoding, so a group of four cannot be split between
    // two pieces of the source.
    text->copyFrom(*m_source, nullptr, kCopyBufferSize, nullptr);
    P<IMemoryBlock> characters = text->getMemoryBlock();
    P<IMemoryBlock> bytes = m_decoded->getMemoryBlock();
    // Must come before getData(), as decode() writes without checking any room. The size is set
    // afterwards from the returned count, which is smaller if a NUL ended the text early.
    bytes->ensureCapacity(decodedLength(characters->getSize()));
    int32_t decoded = decode(reinterpret_cast<const char*>(characters->getData()), characters->getSize(),
                             bytes->getData());
    bytes->setSize(decoded);
    // Without the rewind the next read would not start at the first decoded byte.
    m_decoded->seek(0);
}

int32_t CBase64InStream::take(void* buffer, int32_t count, const char* method) {
    if (count < 0)
        throw CInvalidArgError(String("count"), String(method), this);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    // A short result is possible: a source holding a single character is used up by fill() yet
    // gives no byte, and the loop ends.
    while (count > 0 && !isEndOfStream()) {
        // fill() discards what m_decoded holds, so it may run only when all of that was delivered.
        if (m_decoded->isEndOfStream() && !m_source->isEndOfStream())
            fill(count);
        int32_t got = out ? m_decoded->read(out + done, count) : m_decoded->skip(count);
        count -= got;
        done += got;
    }
    // Skipped bytes count towards the position like read ones.
    m_delivered += done;
    return done;
}

int64_t CBase64InStream::getPosition() {
    return m_delivered;
}

int64_t CBase64InStream::getSize() {
    return -1;
}

bool CBase64InStream::isClosed() {
    return m_source->isClosed();
}

void CBase64InStream::close() {
    m_source->close();
}

P<IURI> CBase64InStream::getURI() {
    return m_source->getURI();
}

void CBase64InStream::readFully(void* buffer, int32_t count) {
    read(buffer, count);
}

int32_t CBase64InStream::read(void* buffer, int32_t count) {
    // Needed because take() would treat a null buffer as a request to skip. A negative count
    // passes this test and is refused there.
    if (count > 0 && !buffer)
        throw CInvalidArgError(String("buffer"), String("kivo::CBase64InStream::read"), this);
    return take(buffer, count, "kivo::CBase64InStream::read");
}

int32_t CBase64InStream::readBuffer(void* buffer, int32_t count) {
    return read(buffer, count);
}

void CBase64InStream::skipFully(int32_t count) {
    skip(count);
}

int32_t CBase64InStream::skip(int32_t count) {
    return take(nullptr, count, "kivo::CBase64InStream::skip");
}

int32_t CBase64InStream::skipBytes(int32_t count) {
    return skip(count);
}

bool CBase64InStream::isEndOfStream() {
    // The source alone is not enough: it is at its end right after fill(), while the decoded bytes
    // still wait.
    return m_source->isEndOfStream() && m_decoded->isEndOfStream();
}

} // namespace kivo
