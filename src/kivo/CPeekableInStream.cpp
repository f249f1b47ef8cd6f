/*
 * Lets a caller look at a source's bytes before consuming them. A peek first copies what the
 * look-ahead buffer holds, then reads the source and appends those bytes to the buffer, while
 * m_peekStart remembers where reading stood. Reads, skips and the queries other than
 * getPeekPosition end the peek first, which moves the buffer back to that mark, so peeked bytes
 * are delivered again. All six reads and skips go through take, which empties the look-ahead
 * before it turns to the source.
 */
#include "kivo/CPeekableInStream.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryManager.h"
#include "kivo/ISignal.h"
#include "kivo/StreamArguments.h"

#include <cstring>

namespace kivo {

namespace {

// Largest capacity with which a used-up look-ahead buffer is kept for the next peek.
const int32_t kKeptLookAheadBytes = 4096;

} // namespace

// Lets take check arguments for all its callers while the error still names the public method that
// was called.
const char* CPeekableInStream::methodOf(SourceCall call) {
    switch (call) {
    case SourceCall::read: return "kivo::CPeekableInStream::read";
    case SourceCall::readBuffer: return "kivo::CPeekableInStream::readBuffer";
    case SourceCall::readFully: return "kivo::CPeekableInStream::readFully";
    case SourceCall::skip: return "kivo::CPeekableInStream::skip";
    case SourceCall::skipBytes: return "kivo::CPeekableInStream::skipBytes";
    case SourceCall::skipFully: return "kivo::CPeekableInStream::skipFully";
    }
    return "kivo::CPeekableInStream";
}

CPeekableInStream::CPeekableInStream(IInStream* source)
    : m_source(source), m_memoryManager(CMemoryManager::create()), m_peekStart(-1) {
    if (!source)
        throw CInvalidArgError(String("source"), String("kivo::CPeekableInStream::CPeekableInStream"));
}

CPeekableInStream::~CPeekableInStream() {}

P<CPeekableInStream> CPeekableInStream::create(IInStream* source) {
    return make<CPeekableInStream>(source);
}

void CPeekableInStream::startPeek(int32_t count) {
    if (!m_buffer) {
        P<IMemoryBlock> block = m_memoryManager->allocate(count);
        // The held bytes are counted as size minus position, so a new buffer must start with size
        // 0 to hold none.
        block->setSize(0);
        m_buffer = CMemoryIOStream::create(block);
    }
    // Only the first peek of a series sets the mark; later ones go on from the cursor, and one
    // rewind undoes them all.
    if (m_peekStart == -1)
        m_peekStart = m_buffer->getPosition();
}

// Without a peek going on this does nothing. A set mark implies a buffer, since clearPeek drops
// both together and take releases the buffer only after ending the peek.
void CPeekableInStream::endPeek() {
    if (m_peekStart == -1)
        return;
    int64_t start = m_peekStart;
    m_peekStart = -1;
    m_buffer->seek(start);
}

int64_t CPeekableInStream::unread() {
    return m_buffer ? m_buffer->getSize() - m_buffer->getPosition() : 0;
}

// With 6 bytes held and 10 wanted, 6 come from the buffer and up to 4 from the source. The 4 are
// written behind the 6, which leaves the cursor after them for the next peek.
int32_t CPeekableInStream::peek(void* buffer, int32_t count) {
    requireCount(count, buffer, true, "kivo::CPeekableInStream::peek", this);
    startPeek(count);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t held = 0;
    if (unread() > 0)
        held = m_buffer->read(out, count);
    if (count - held <= 0)
        return held;
    // The look-ahead is used up here, so its position is its end.
    int32_t fresh = m_source->read(out + held, count - held);
    if (fresh > 0)
        m_buffer->write(out + held, fresh);
    return held + fresh;
}

// The source has run ahead by what was fetched and not yet passed. With the source at 20 and a
// buffer of 8 bytes whose cursor is at 3, 5 are unread and the peek position is 15; after a rewind
// to 0 the same sum gives the read position, 12.
int64_t CPeekableInStream::getPeekPosition() {
    return m_source->getPosition() - unread();
}

// Gives the offset of the first match, counted from the peek cursor at the call, or from the read
// position when no peek is going on. Not found, too few bytes and a cancelled search all give -1.
int64_t CPeekableInStream::find(const IMemoryBlock& pattern, int32_t maxBytes, ISignal* cancel) {
    const int32_t patternSize = pattern.getSize();
    if (patternSize < 1)
        throw CInvalidArgError(String("pattern"), String("kivo::CPeekableInStream::find"), this);
    requireCount(maxBytes, nullptr, false, "kivo::CPeekableInStream::find", this);

    // The search ends its peek however it leaves.
    struct PeekEnder {
        CPeekableInStream* stream;
        ~PeekEnder() { stream->endPeek(); }
    } ender{this};

    startPeek(maxBytes);
    P<IMemoryBlock> scratch = m_memoryManager->allocate(maxBytes);
    uint8_t* bytes = scratch->getData();
    int32_t length = 0;
    while (length < maxBytes) {
        int32_t got = peek(bytes + length, maxBytes - length);
        if (got <= 0)
            break;
        length += got;
    }

    const uint8_t* wanted = pattern.getData();
    int32_t from = 0;
    // Jumps to each place where the first byte matches and compares the whole pattern there. For
    // "aab" in "aaab" the try at 0 fails, the search resumes at 1 and returns 1. The first round
    // runs without asking cancel.
    for (bool first = true; length - from >= patternSize; first = false) {
        if (!first && cancel && cancel->poll())
            break;
        const void* hit = std::memchr(bytes + from, wanted[0], static_cast<size_t>(length - from));
        if (!hit)
            break;
        int32_t at = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - bytes);
        // Later hits would lie even nearer the end, so none of them could fit the pattern either.
        if (length - at < patternSize)
            break;
        if (std::memcmp(bytes + at, wanted, static_cast<size_t>(patternSize)) == 0)
            return at;
        from = at + 1;
    }
    return -1;
}

void CPeekableInStream::rewindPeek() {
    endPeek();
}

// The source has already moved past the held bytes, so unlike a rewind this loses them, and the
// read position jumps to that of the source.
void CPeekableInStream::clearPeek() {
    m_peekStart = -1;
    m_buffer = nullptr;
}

int32_t CPeekableInStream::take(void* buffer, int32_t count, SourceCall call) {
    endPeek();
    const bool reads = call == SourceCall::read || call == SourceCall::readBuffer || call == SourceCall::readFully;
    requireCount(count, buffer, reads, methodOf(call), this);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    if (unread() > 0)
        done = reads ? m_buffer->read(out, count) : m_buffer->skip(count);
    // A used-up look-ahead starts again empty: a small one keeps its memory,
    // since scanners peek a few bytes before nearly every read; a large one
    // is released. Skips leave it for the next read.
    if (reads && m_buffer && unread() == 0) {
        if (m_buffer->getMemoryBlock()->getCapacity() <= kKeptLookAheadBytes)
            m_buffer->clear();
        else
            m_buffer = nullptr;
    }
    int32_t rest = count - done;
    // Returning here leaves the source untouched, so a request the look-ahead covers still works
    // after close.
    if (rest == 0)
        return done;
    // A closed source would only throw away what the look-ahead just gave;
    // the full forms still report the missing bytes through the source.
    bool full = call == SourceCall::readFully || call == SourceCall::skipFully;
    if (done > 0 && !full && m_source->isClosed())
        return done;
    switch (call) {
    case SourceCall::read: return done + m_source->read(out + done, rest);
    case SourceCall::readBuffer: return done + m_source->readBuffer(out + done, rest);
    case SourceCall::readFully: m_source->readFully(out + done, rest); return count;
    case SourceCall::skip: return done + m_source->skip(rest);
    case SourceCall::skipBytes: return done + m_source->skipBytes(rest);
    case SourceCall::skipFully: m_source->skipFully(rest); return count;
    }
    return done;
}

int64_t CPeekableInStream::getPosition() {
    endPeek();
    return getPeekPosition();
}

int64_t CPeekableInStream::getSize() {
    endPeek();
    return m_source->getSize();
}

bool CPeekableInStream::isClosed() {
    endPeek();
    return m_source->isClosed();
}

void CPeekableInStream::close() {
    endPeek();
    m_source->close();
}

P<IURI> CPeekableInStream::getURI() {
    endPeek();
    return m_source->getURI();
}

void CPeekableInStream::readFully(void* buffer, int32_t count) {
    take(buffer, count, SourceCall::readFully);
}

int32_t CPeekableInStream::read(void* buffer, int32_t count) {
    return take(buffer, count, SourceCall::read);
}

int32_t CPeekableInStream::readBuffer(void* buffer, int32_t count) {
    return take(buffer, count, SourceCall::readBuffer);
}

void CPeekableInStream::skipFully(int32_t count) {
    take(nullptr, count, SourceCall::skipFully);
}

int32_t CPeekableInStream::skip(int32_t count) {
    return take(nullptr, count, SourceCall::skip);
}

int32_t CPeekableInStream::skipBytes(int32_t count) {
    return take(nullptr, count, SourceCall::skipBytes);
}

bool CPeekableInStream::isEndOfStream() {
    endPeek();
    // Both tests are needed: after peeking all 4 bytes of a 4-byte source, the source may be at
    // its end while 4 bytes still wait to be read.
    return m_source->isEndOfStream() && unread() == 0;
}

} // namespace kivo
