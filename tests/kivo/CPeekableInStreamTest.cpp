/*
 * Exercises a stream wrapper that lets a caller look at bytes ahead without consuming them. Two
 * positions matter: the read position, moved by read and skip, and the peek cursor, moved by peek
 * and put back by rewindPeek. Bytes fetched by a peek are held in a look-ahead, from which later
 * reads and peeks are served before the source is asked. Scripted sessions check how these calls
 * affect each other, and tables check find. Two helper types supply a source that delivers in
 * small pieces and a cancel signal that becomes set after a chosen number of polls.
 */
#include "kivo/CPeekableInStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/ISignal.h"
#include "kivo/ISignalFactory.h"

#include "kivo/CTestURI.h"
#include "kivo/StreamBytes.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::Bytes;
using kivo::test::blockOf;
using kivo::test::bytesOf;
using kivo::test::memoryStreamOf;

namespace {

// Each byte is its offset plus one, so a wrong value in a failed comparison tells which position
// was really read.
const Bytes kFive = {1, 2, 3, 4, 5};

// A source that hands out at most a few bytes per read, as a pipe or a
// socket does.
class CChunkedInStream : public CObject, public virtual IInStream {
public:
    CChunkedInStream(const Bytes& bytes, int32_t chunk) : m_inner(memoryStreamOf(bytes)), m_chunk(chunk) {}

    int64_t getPosition() override { return m_inner->getPosition(); }
    int64_t getSize() override { return m_inner->getSize(); }
    bool isClosed() override { return m_inner->isClosed(); }
    void close() override { m_inner->close(); }
    P<IURI> getURI() override { return nullptr; }
    // The Fully forms pass the whole count on; only read and skip, which may answer less than
    // asked, are cut to the chunk.
    void readFully(void* buffer, int32_t count) override { m_inner->readFully(buffer, count); }
    int32_t read(void* buffer, int32_t count) override {
        ++reads;
        // The result can be short long before the end: with a chunk of 3, a request for 16 bytes
        // gets at most 3, so the wrapper has to cope with partial reads.
        return m_inner->read(buffer, std::min(count, m_chunk));
    }
    int32_t readBuffer(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t count) override { m_inner->skipFully(count); }
    int32_t skip(int32_t count) override { return m_inner->skip(std::min(count, m_chunk)); }
    int32_t skipBytes(int32_t count) override { return skip(count); }
    bool isEndOfStream() override { return m_inner->isEndOfStream(); }

    int reads = 0;

private:
    P<CMemoryIOStream> m_inner;
    int32_t m_chunk;
};

// A signal that reports itself set from its setAfter-th poll on (0: from the first).
class CPollCountSignal : public CObject, public virtual ISignal {
public:
    explicit CPollCountSignal(int setAfter) : m_setAfter(setAfter) {}
    void set() override {}
    void reset() override {}
    // The count is compared before it is raised. With setAfter 2 the polls see 0, 1 and 2, so the
    // third is the first to answer true, and polls then stands at 3.
    bool poll() override { return polls++ >= m_setAfter; }
    // The time limit is ignored, so a wait returns at once and counts as one more poll.
    bool wait(int64_t) override { return poll(); }

    int polls = 0;

private:
    int m_setAfter;
};

Bytes peekBytes(IPeekableInStream& stream, int32_t n) {
    Bytes out(static_cast<size_t>(n));
    // The buffer shrinks to the number of bytes delivered, so a short answer shows up as a shorter
    // vector when compared.
    out.resize(static_cast<size_t>(stream.peek(out.data(), n)));
    return out;
}

Bytes readBytes(IInStream& stream, int32_t n) {
    Bytes out(static_cast<size_t>(n));
    out.resize(static_cast<size_t>(stream.read(out.data(), n)));
    return out;
}

int64_t findIn(IPeekableInStream& stream, const Bytes& pattern, int32_t maxBytes, ISignal* cancel = nullptr) {
    // The block made from the pattern is a temporary that lives until find has returned, so find
    // may use it during the call but not afterwards.
    return stream.find(*blockOf(pattern), maxBytes, cancel);
}

// One step of a scripted session over 01 02 03 04 05 and what it must answer.
enum class Op { peek, read, skip, rewind, clear, position, peekPosition, atEnd };
// The field bytes holds what a peek or read must deliver. The field value holds the number
// expected from a skip or a position query, and 1 or 0 for atEnd. A rewind or clear expects
// nothing itself; its effect shows in the steps after it.
struct Step {
    Op op;
    int32_t n;
    Bytes bytes;
    int64_t value;
};

Step peek(int32_t n, Bytes expected) { return {Op::peek, n, expected, 0}; }
Step read(int32_t n, Bytes expected) { return {Op::read, n, expected, 0}; }
Step skip(int32_t n, int64_t skipped) { return {Op::skip, n, {}, skipped}; }
Step rewind() { return {Op::rewind, 0, {}, 0}; }
Step clear() { return {Op::clear, 0, {}, 0}; }
Step position(int64_t p) { return {Op::position, 0, {}, p}; }
Step peekPosition(int64_t p) { return {Op::peekPosition, 0, {}, p}; }
Step atEnd(bool end) { return {Op::atEnd, 0, {}, end ? 1 : 0}; }

struct Script {
    const char* name;
    std::vector<Step> steps;
};

} // namespace

TEST(CPeekableInStreamTest, PeekGiveBackAndDropFollowTheirScripts) {
    const Script scripts[] = {
        {"successive peeks continue; the read position stays",
         {peek(2, {1, 2}), peek(2, {3, 4}), peekPosition(4), position(0), read(3, {1, 2, 3}), read(5, {4, 5})}},
        {"a peek reports its cursor, the stream its read position",
         {peek(2, {1, 2}), peekPosition(2), position(0), peekPosition(0)}},
        {"the position ends the peek",
         {peek(2, {1, 2}), position(0), peek(2, {1, 2})}},
        {"rewind gives the same bytes to the next peek", {peek(3, {1, 2, 3}), rewind(), peek(3, {1, 2, 3})}},
        {"clear after a peek consumes the peeked bytes", {peek(2, {1, 2}), clear(), read(3, {3, 4, 5})}},
        {"clear drops the whole look-ahead, also bytes peeked before a rewind",
         {peek(4, {1, 2, 3, 4}), rewind(), peek(1, {1}), clear(), position(4), read(5, {5})}},
        {"clear drops what a read left of the look-ahead",
         {peek(3, {1, 2, 3}), rewind(), read(1, {1}), peek(1, {2}), clear(), read(5, {4, 5})}},
        {"a peek takes the look-ahead first, then the source",
         {peek(2, {1, 2}), rewind(), read(1, {1}), peek(3, {2, 3, 4}), peekPosition(4), read(5, {2, 3, 4, 5})}},
        {"a skip after a peek counts from the read position", {peek(2, {1, 2}), skip(3, 3), read(1, {4})}},
        {"a skip inside the look-ahead leaves the rest readable",
         {peek(4, {1, 2, 3, 4}), skip(1, 1), position(1), peek(2, {2, 3}), read(2, {2, 3}), peek(5, {4, 5})}},
        {"a read ends the peek", {peek(2, {1, 2}), read(1, {1}), peek(1, {2})}},
        {"peeking past the end gives what there is",
         {peek(9, {1, 2, 3, 4, 5}), peek(1, {}), peekPosition(5), position(0), read(9, {1, 2, 3, 4, 5})}},
        {"held bytes keep the stream from its end though the source is there",
         {peek(5, {1, 2, 3, 4, 5}), atEnd(false), read(4, {1, 2, 3, 4}), atEnd(false), read(1, {5}), atEnd(true)}},
        {"a read of 0 bytes ends the peek and takes nothing", {peek(2, {1, 2}), read(0, {}), peek(1, {1})}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // Every script gets a fresh stream, so no look-ahead or position carries over from the one
        // before.
        P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(kFive));
        int index = 0;
        for (const Step& step : script.steps) {
            // Both traces are in force while the step runs, so a failure names the script and the
            // step, counted from 0.
            SCOPED_TRACE("step " + std::to_string(index++));
            switch (step.op) {
            case Op::peek: EXPECT_EQ(peekBytes(*stream, step.n), step.bytes); break;
            // Any read ends the peek, even one of 0 bytes: after peek 2 and read 0, the next peek
            // starts again at byte 1.
            case Op::read: EXPECT_EQ(readBytes(*stream, step.n), step.bytes); break;
            // Skips count from the read position, not from the peek cursor: after peeking 1 and 2,
            // a skip of 3 passes 1, 2 and 3, and the next read gives 4.
            case Op::skip: EXPECT_EQ(stream->skip(step.n), step.value); break;
            case Op::rewind: stream->rewindPeek(); break;
            // clearPeek consumes everything held, not just the bytes up to the peek cursor. After
            // peek 4, rewind and peek 1 the cursor is at 1, yet clearing moves the read position
            // to 4.
            case Op::clear: stream->clearPeek(); break;
            // getPosition is more than a query, because it ends the peek: after peek 2 and
            // getPosition, the next peek gives 1 and 2 again. getPeekPosition leaves the cursor
            // alone, so the order of these two steps in a script matters.
            case Op::position: EXPECT_EQ(stream->getPosition(), step.value); break;
            case Op::peekPosition: EXPECT_EQ(stream->getPeekPosition(), step.value); break;
            // Held bytes count as unread: with all five peeked the source is used up, but the
            // stream is not at its end until the last held byte has been read.
            case Op::atEnd: EXPECT_EQ(stream->isEndOfStream(), step.value != 0); break;
            }
        }
    }
}

TEST(CPeekableInStreamTest, TheReadFormsTakeTheLookAheadFirst) {
    P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(kFive));
    uint8_t buffer[5] = {};
    peekBytes(*stream, 2);
    // One call has to join two origins: 1 and 2 come from the look-ahead, 3 from the source.
    EXPECT_EQ(stream->readBuffer(buffer, 3), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), Bytes({1, 2, 3}));

    stream = CPeekableInStream::create(memoryStreamOf(kFive));
    peekBytes(*stream, 3);
    stream->readFully(buffer, 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes({1, 2, 3, 4}));
    // The full read took the three held bytes and one from the source, so only the 5 is left to
    // skip.
    stream->skipFully(1);
    EXPECT_TRUE(stream->isEndOfStream());

    stream = CPeekableInStream::create(memoryStreamOf(kFive));
    peekBytes(*stream, 3);
    // The answer adds both parts: three held bytes dropped and one skipped in the source.
    EXPECT_EQ(stream->skipBytes(4), 4);
    EXPECT_EQ(readBytes(*stream, 5), Bytes({5}));
}

TEST(CPeekableInStreamTest, FullReadsPastTheEndRaiseTheSourcesError) {
    P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(kFive));
    // Asking for 9 brings all five bytes into the look-ahead, so the full read below starts on
    // held bytes and runs out in the source.
    EXPECT_EQ(peekBytes(*stream, 9).size(), 5u);
    uint8_t buffer[9] = {};
    EXPECT_THROW(stream->readFully(buffer, 9), CEndOfStreamError);
    // The bytes there were are consumed.
    EXPECT_TRUE(stream->isEndOfStream());
    EXPECT_EQ(stream->getPosition(), 5);

    stream = CPeekableInStream::create(memoryStreamOf(kFive));
    peekBytes(*stream, 2);
    // Two held bytes and three from the source are passed before the sixth is missing. They stay
    // consumed although the call throws.
    EXPECT_THROW(stream->skipFully(6), CEndOfStreamError);
    EXPECT_TRUE(stream->isEndOfStream());
}

TEST(CPeekableInStreamTest, FindAnswersTheOffsetWithinTheBytesLookedAt) {
    struct Case {
        Bytes source;
        Bytes pattern;
        int32_t maxBytes;
        int64_t offset;
    };
    // The text is 14 bytes long. The pattern aabc first fits at 4, after the aab at 0 has failed
    // on its fourth byte, and aabcd fills 9 to 13. A limit of 13 therefore cuts off its last byte
    // and gives -1.
    const Bytes aab = bytesOf("aab aabc aabcd");
    const Case cases[] = {
        {kFive, {3, 4}, 5, 2},
        {kFive, {6}, 5, -1},
        {kFive, {4, 5}, 4, -1},  // only 01 02 03 04 are searched
        {kFive, {4, 5}, 5, 3},
        {kFive, {1}, 5, 0},
        {kFive, {5}, 5, 4},
        {kFive, kFive, 5, 0},
        {kFive, {1, 2, 3, 4, 5, 6}, 9, -1},  // longer than the data
        {kFive, {2, 3}, 100, 1},             // more asked than there is
        {kFive, {3, 5}, 5, -1},
        {kFive, {1}, 0, -1},
        {aab, bytesOf("aabc"), 14, 4},  // behind false candidates
        {aab, bytesOf("aabcd"), 14, 9},
        {aab, bytesOf("aabcd"), 13, -1},
        {aab, bytesOf("cd"), 14, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pattern) + " within " + std::to_string(c.maxBytes));
        P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(c.source));
        // The limit covers the whole match and not just its start: 4, 5 begins at offset 3 and
        // ends with the fifth byte, so it is found within 5 bytes but not within 4.
        EXPECT_EQ(findIn(*stream, c.pattern, c.maxBytes), c.offset);
        // The read position stays and the peek is over.
        EXPECT_EQ(stream->getPeekPosition(), 0);
        EXPECT_EQ(readBytes(*stream, 1), Bytes({c.source[0]}));
    }
}

TEST(CPeekableInStreamTest, FindCountsFromThePeekCursorAndEndsThePeek) {
    P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(kFive));
    EXPECT_EQ(peekBytes(*stream, 1), Bytes({1}));
    // With one byte peeked the cursor is at 1, so the match at stream offset 2 is reported as 1,
    // and the limit of 4 covers the bytes 2 to 5.
    EXPECT_EQ(findIn(*stream, {3, 4}, 4), 1);
    // Starting again at 1 shows that find ended the peek.
    EXPECT_EQ(peekBytes(*stream, 2), Bytes({1, 2}));
    // Without this the next search would count from the cursor at 2 and answer 0.
    stream->rewindPeek();
    // Searching again from the read position finds the same bytes in the look-ahead.
    EXPECT_EQ(findIn(*stream, {3, 4}, 5), 2);
    EXPECT_EQ(readBytes(*stream, 5), kFive);
}

TEST(CPeekableInStreamTest, FindSeesPatternsAcrossTheEdgesOfWhatArrives) {
    const Bytes source = bytesOf("0123456789abcdef");
    struct Case {
        int32_t chunk;
        int32_t peekedFirst;
        const char* pattern;
        int64_t offset;
    };
    const Case cases[] = {
        {3, 0, "2345", 2},   // across two reads of the source
        {3, 0, "89abcd", 8},  // across three
        {1, 0, "ef", 14},    // one byte a read
        {16, 3, "234", 2},   // half in the look-ahead, half fresh from the source
        {2, 5, "4567", 4},
        {16, 0, "f0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in chunks of " + std::to_string(c.chunk));
        P<CChunkedInStream> chunked = make<CChunkedInStream>(source, c.chunk);
        P<CPeekableInStream> stream = CPeekableInStream::create(chunked);
        if (c.peekedFirst) {
            Bytes first(static_cast<size_t>(c.peekedFirst));
            int32_t held = 0;
            // One peek may deliver less than asked, as the source gives at most a chunk per read,
            // so the loop goes on until the wanted number is held. The source has 16 bytes, more
            // than any case holds, so the loop ends.
            while (held < c.peekedFirst)
                held += stream->peek(first.data() + held, c.peekedFirst - held);
            // Puts the cursor back to 0, so that the offsets count from the start and the search
            // runs through the held bytes first.
            stream->rewindPeek();
        }
        EXPECT_EQ(findIn(*stream, bytesOf(c.pattern), 16), c.offset);
        uint8_t all[16] = {};
        // Reading all 16 bytes in order shows that the search neither lost nor doubled any at the
        // seam between look-ahead and source.
        stream->readFully(all, 16);
        EXPECT_EQ(Bytes(all, all + 16), source);
    }
}

TEST(CPeekableInStreamTest, FindStopsWhenItsCancelSignalIsSet) {
    // Candidates for the first byte 'a' at 0, 2, 4 and 6; the match at 6.
    const Bytes source = bytesOf("axaxaxab");
    struct Case {
        int setAfter;
        const char* pattern;
        int64_t offset;
        int polls;
    };
    // The signal is polled after a candidate has failed and before the next is compared. For "ab"
    // the candidates at 0, 2 and 4 fail, which makes three polls before the match at 6. With
    // setAfter 2 the third poll answers true and the result is -1; with setAfter 3 all three
    // answer false and 6 is found.
    const Case cases[] = {
        {0, "ax", 0, 0},  // the first candidate is compared before any poll
        {0, "ab", -1, 1},
        {2, "ab", -1, 3},
        {3, "ab", 6, 3},
        {99, "ab", 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " set after " + std::to_string(c.setAfter));
        P<CPollCountSignal> cancel = make<CPollCountSignal>(c.setAfter);
        P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(source));
        EXPECT_EQ(findIn(*stream, bytesOf(c.pattern), 8, cancel.get()), c.offset);
        EXPECT_EQ(cancel->polls, c.polls);
        // A cancelled search leaves every byte for the reads.
        EXPECT_EQ(readBytes(*stream, 9), source);
    }

    P<ISignal> set = createSignal();
    set->set();
    P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(source));
    EXPECT_EQ(findIn(*stream, bytesOf("ab"), 8, set.get()), -1);
    // A null signal means the search cannot be cancelled. The answer 6 also shows that the
    // cancelled search before it left the cursor at the start.
    EXPECT_EQ(findIn(*stream, bytesOf("ab"), 8, nullptr), 6);
}

TEST(CPeekableInStreamTest, RefusesAnEmptyPatternAndNegativeCounts) {
    P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(kFive));
    uint8_t buffer[4] = {};
    EXPECT_THROW(findIn(*stream, {}, 5), CInvalidArgError);
    EXPECT_THROW(findIn(*stream, {1}, -1), CInvalidArgError);
    EXPECT_THROW(stream->peek(buffer, -1), CInvalidArgError);
    EXPECT_THROW(stream->read(buffer, -1), CInvalidArgError);
    EXPECT_THROW(stream->skip(-1), CInvalidArgError);
    EXPECT_THROW(stream->peek(nullptr, 2), CInvalidArgError);
    EXPECT_THROW(make<CPeekableInStream>(nullptr), CInvalidArgError);
    // After all the refused calls the stream still delivers every byte, so none of them moved a
    // position or took from the source.
    EXPECT_EQ(readBytes(*stream, 5), kFive);
}

TEST(CPeekableInStreamTest, ForwardsSizeURIAndClosingToTheSource) {
    P<kivotest::CTestURI> uri = make<kivotest::CTestURI>(String(L"mem:peek"));
    P<CMemoryIOStream> source = make<CMemoryIOStream>(blockOf(kFive), uri.get());
    P<CPeekableInStream> stream = CPeekableInStream::create(source);
    EXPECT_EQ(stream->getSize(), 5);
    ASSERT_NE(stream->getURI().get(), nullptr);
    EXPECT_EQ(kivo::test::wideText(stream->getURI()->toString()), L"mem:peek");

    // Three bytes must be held before the close, because the reads below live on them.
    EXPECT_EQ(peekBytes(*stream, 3), Bytes({1, 2, 3}));
    stream->close();
    EXPECT_TRUE(source->isClosed());
    EXPECT_TRUE(stream->isClosed());
    // The look-ahead stays readable; past it the closed source answers.
    EXPECT_EQ(readBytes(*stream, 2), Bytes({1, 2}));
    // Four bytes are asked but one is held. A read that can deliver something answers short
    // instead of raising the source's error; only the next one, with nothing held, throws.
    EXPECT_EQ(readBytes(*stream, 4), Bytes({3}));
    uint8_t buffer[4] = {};
    EXPECT_THROW(stream->read(buffer, 1), CStreamClosedError);
    EXPECT_THROW(stream->peek(buffer, 1), CStreamClosedError);
}

TEST(CPeekableInStreamTest, CopiesFromItsReadPosition) {
    P<CPeekableInStream> stream = CPeekableInStream::create(memoryStreamOf(kFive));
    peekBytes(*stream, 4);
    stream->rewindPeek();
    readBytes(*stream, 1);
    peekBytes(*stream, 2);
    P<CMemoryIOStream> target = CMemoryIOStream::create();
    // Four bytes were held and one read, so the read position is 1, while the second peek has
    // moved the cursor to 3. The copy starts at the read position: 2, 3 and 4 come from the
    // look-ahead and 5 from the source.
    stream->copyTo(*target, nullptr, 2, nullptr);
    EXPECT_EQ(kivo::test::writtenTo(*target), Bytes({2, 3, 4, 5}));
}
