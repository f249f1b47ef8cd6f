/*
 * Drains the source at construction, finds its mark and then takes one of two routes. UTF-8 stays
 * in m_bytes with m_utf8Lines working on it, while other decodings fill m_text at once and the
 * bytes are dropped. Afterwards only a set m_utf8Lines tells the routes apart, and the line
 * methods and getText branch on it. All line methods share one position, so readToEnd returns what
 * readLine has left.
 */
#include "kivo/CTextFileReader.h"

#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CStringLineTokenizerEnum.h"
#include "kivo/CUTF8LineTokenizer.h"
#include "kivo/CWCharString.h"
#include "kivo/ICharEncoding.h"
#include "kivo/IInStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/IThreadManager.h"
#include "kivo/IURI.h"
#include "kivo/Unicode.h"
#include "kivo/UnicodeTranscoding.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivo {

namespace {

constexpr int32_t kShareReadWrite = 2;

// The bytes still to come as the stream tells them; 0 when it cannot tell.
size_t remainingHint(IInStream& stream) {
    const int64_t size = stream.getSize();
    const int64_t position = stream.getPosition();
    // A negative answer, a position at or past the size and a rest above INT32_MAX / 2, about 1
    // GiB, all count as unknown, so no huge reserve rests on a reported figure. Size 1000 at
    // position 200 gives 800.
    if (size < 0 || position < 0 || size <= position || size - position > INT32_MAX / 2)
        return 0;
    return static_cast<size_t>(size - position);
}

// The rest of stream, read as IOutStream::copyFrom reads a source (a source
// that has nothing yet is waited for in steps of 100 ms) but in large rounds
// straight into one buffer, of the size the stream tells where it can.
std::vector<uint8_t> readRest(IInStream& stream) {
    std::vector<uint8_t> bytes;
    size_t used = 0;
    size_t expected = 0;
    bool asked = false;
    while (!stream.isEndOfStream()) {
        // Asked only once the stream has said that it is not at its end, so an empty source is not
        // queried for its size.
        if (!asked) {
            expected = remainingHint(stream);
            bytes.reserve(expected);
            asked = true;
        }
        // Up to the expected size a round stops there, beyond it each asks for the full
        // kReadRound. With 300000 bytes expected and full reads the rounds are 262144 and 37856; a
        // stream that goes on after that is still read to its end.
        const size_t round = used < expected ? std::min<size_t>(expected - used, CTextFileReader::kReadRound)
                                             : static_cast<size_t>(CTextFileReader::kReadRound);
        // The buffer grows before the read, so used and not bytes.size() counts what has arrived,
        // and a short read is continued at the first unfilled byte. data() is taken after the
        // resize, which may move the buffer.
        bytes.resize(used + round);
        int32_t n = stream.read(bytes.data() + used, static_cast<int32_t>(round));
        if (n < 1) {
            getGlobalInstance<IThreadManager>()->sleep(100);
            continue;
        }
        used += static_cast<size_t>(n);
    }
    // Cuts off what the last round made room for but did not receive.
    bytes.resize(used);
    return bytes;
}

// The wide decodings end at the text's first U+0000.
String wideUpToNul(const String& text) {
    String wide = String::toWChar(text);
    const wchar_t* data = static_cast<const wchar_t*>(wide->getData());
    // The length -1 has the text measured up to its terminator, which is what ends it at the first
    // U+0000.
    return data ? String::fromWChar(data, -1) : String();
}

// Expects little-endian units; decode swaps big-endian ones beforehand.
String decodeUTF16(const uint8_t* bytes, int32_t length) {
    return String::wideFromUTF16(bytes, length);
}

// A trailing part of a unit is no character and is left out.
String decodeUTF32(const uint8_t* bytes, int32_t length, bool bigEndian) {
    // The division drops an incomplete unit: 10 bytes give 2 units and the last 2 bytes are not
    // read.
    std::vector<unsigned int> units(static_cast<size_t>(length / 4));
    for (size_t i = 0; i < units.size(); ++i) {
        const uint8_t* b = bytes + 4 * i;
        // Put together byte by byte, so neither alignment nor the machine's byte order matters: 00
        // 00 00 41 big-endian and 41 00 00 00 little-endian both give 0x41.
        units[i] = bigEndian ? (unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3])
                             : (unsigned(b[3]) << 24 | unsigned(b[2]) << 16 | unsigned(b[1]) << 8 | b[0]);
    }
    return wideUpToNul(String::fromUTF32(units.data(), static_cast<int>(units.size())));
}

// Whether every byte from 0x80 up is in a sequence that decodes; the common
// sequences inline, the rest through the exact decoder.
bool isWellFormedUTF8(const uint8_t* bytes, int32_t length) {
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + length;
    uint32_t codePoint;
    while (p < end) {
        // Runs of ASCII four bytes at a time.
        uint32_t word;
        // memcpy because p may be unaligned. The mask tests the top bit of four bytes at once, so
        // one byte from 0x80 up ends the run and the ASCII bytes before it are stepped over singly
        // below.
        while (end - p >= 4 && (std::memcpy(&word, p, 4), (word & 0x80808080u) == 0))
            p += 4;
        if (p == end)
            break;
        // 0xC0 and 0xC1 could only start overlong forms and 0xE0 restricts its second byte
        // further, so these leads pass the inline branches by and reach utf8DecodeChar, as do
        // four-byte sequences and those cut short by the end.
        const uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
        } else if (lead >= 0xC2 && lead < 0xE0 && end - p >= 2 && isUTF8Continuation(p[1])) {
            p += 2;
        } else if (lead > 0xE0 && lead < 0xF0 && end - p >= 3 && isUTF8Continuation(p[1]) &&
                   isUTF8Continuation(p[2])) {
            p += 3;
        } else {
            // Works on offsets: the result is the offset behind the sequence, from which p is set
            // again, or -1, and a single -1 settles the answer for the whole text.
            const int32_t next = utf8DecodeChar(codePoint, bytes, length, static_cast<int32_t>(p - bytes));
            if (next == -1)
                return false;
            p = bytes + next;
        }
    }
    return true;
}

// As String::wideFromUTF8, without its intermediate copies: a U+0000 comes
// only from a 0 byte, so the text ends where the bytes first hold one.
String decodeUTF8(const uint8_t* bytes, int32_t length) {
    // The length is cut before anything is allocated: 61 62 00 63 decodes as "ab".
    const void* nul = std::memchr(bytes, 0, static_cast<size_t>(length));
    if (nul)
        length = static_cast<int32_t>(static_cast<const uint8_t*>(nul) - bytes);
    // At most one unit per byte.
    std::unique_ptr<wchar_t[]> units(new wchar_t[static_cast<size_t>(length) + 1]);
    TranscodedSize size = CUTF8LineTokenizer::decodeRun(bytes, length, units.get());
    // units is freed on return, hence kCopy: the string must not go on pointing into it.
    return String(CWCharString::create(units.get(), size.bytes, size.characters, CString::kCopy));
}

// How the bytes after the mark are decoded.
enum class Decoding { kUTF8, kUTF16, kUTF16BigEndian, kUTF32, kUTF32BigEndian, kLatin1, kCodePage };

Decoding decodingOf(int mark, int hint, const uint8_t* bytes, int32_t length) {
    switch (mark) {
    case CTextFileReader::kNoMark:
        break;
    case CTextFileReader::kMarkUTF16BigEndian:
        return Decoding::kUTF16BigEndian;
    case CTextFileReader::kMarkUTF16LittleEndian:
        return Decoding::kUTF16;
    case CTextFileReader::kMarkUTF32BigEndian:
        return Decoding::kUTF32BigEndian;
    case CTextFileReader::kMarkUTF32LittleEndian:
        return Decoding::kUTF32;
    default:
        // UTF-8 itself, and the encodings only recognised, not decoded.
        return Decoding::kUTF8;
    }
    switch (hint) {
    case CTextFileReader::kHintLatin1:
        return Decoding::kLatin1;
    case CTextFileReader::kHintUTF8:
        return Decoding::kUTF8;
    case CTextFileReader::kHintUTF8OrCodePage:
        // The one hint that looks at the content: 63 61 66 C3 A9 is taken as UTF-8, 63 61 66 E9
        // goes to the code page, and pure ASCII counts as UTF-8.
        return isWellFormedUTF8(bytes, length) ? Decoding::kUTF8 : Decoding::kCodePage;
    case CTextFileReader::kHintUTF16:
        return Decoding::kUTF16;
    case CTextFileReader::kHintUTF32:
        return Decoding::kUTF32;
    default:
        return Decoding::kCodePage;
    }
}

String decode(Decoding decoding, uint8_t* bytes, int32_t length) {
    const char* text = reinterpret_cast<const char*>(bytes);
    switch (decoding) {
    case Decoding::kUTF8:
        return decodeUTF8(bytes, length);
    case Decoding::kUTF16BigEndian:
        // Swaps in place, which is why bytes is not const. A trailing odd byte stays put: of 5
        // bytes the pairs 0-1 and 2-3 are exchanged.
        for (int32_t i = 0; i + 1 < length; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
        return decodeUTF16(bytes, length);
    case Decoding::kUTF16:
        return decodeUTF16(bytes, length);
    case Decoding::kUTF32BigEndian:
        return decodeUTF32(bytes, length, true);
    case Decoding::kUTF32:
        return decodeUTF32(bytes, length, false);
    case Decoding::kLatin1:
        return String::fromLatin1(text, length);
    default:
        return String::fromCodePage(text, length);
    }
}

bool startsWith(const uint8_t* bytes, std::initializer_list<uint8_t> mark) {
    // Compares as many bytes as mark has without a check of its own, so the caller must provide
    // them; the four-byte copy in detectByteOrderMark does.
    return std::equal(mark.begin(), mark.end(), bytes);
}

void appendWide(std::wstring& out, const String& text) {
    String wide = text->hasEncoding(ICharEncoding::kUTF16Id) ? text : String::toWChar(text);
    // Two bytes make a unit, so a byte length of 6 appends 3 units.
    int length = wide->getByteLength() / 2;
    if (length > 0)
        out.append(static_cast<const wchar_t*>(wide->getData()), static_cast<size_t>(length));
}

} // namespace

CTextFileReader::CTextFileReader(const IURI& uri, int hint) {
    // The raw pointer is enough here: the opened stream lives until the statement ends, and load
    // keeps it in m_source.
    load(openInStream(uri, kShareReadWrite).get(), hint);
}

CTextFileReader::CTextFileReader(IInStream* stream, int hint) {
    load(stream, hint);
}

CTextFileReader::~CTextFileReader() {}

int CTextFileReader::detectByteOrderMark(const uint8_t* input, int32_t n) {
    // A zeroed copy lets the comparisons run on short input, while the tests of n keep the padding
    // from counting: FF FE alone is UTF-16, not UTF-32. A null input leaves only zeros, which
    // match no mark.
    uint8_t b[4] = {};
    n = std::max(0, std::min(n, 4));
    if (input)
        std::memcpy(b, input, static_cast<size_t>(n));
    if (n == 4) {
        // The kNoMark answers in this switch are final, because no shorter mark starts with these
        // bytes except FF FE, which is settled here too.
        switch (b[0]) {
        case 0x00:
            return startsWith(b, {0x00, 0x00, 0xFE, 0xFF}) ? kMarkUTF32BigEndian : kNoMark;
        case 0xFF:
            if (b[1] != 0xFE)
                return kNoMark;
            // FF FE opens both little-endian marks, so the next two bytes decide: FF FE 00 00 is
            // UTF-32, FF FE 41 00 is UTF-16.
            return b[2] == 0 && b[3] == 0 ? kMarkUTF32LittleEndian : kMarkUTF16LittleEndian;
        case 0xDD:
            return startsWith(b, {0xDD, 0x73, 0x66, 0x73}) ? kMarkUTFEBCDIC : kNoMark;
        case 0x84:
            return startsWith(b, {0x84, 0x31, 0x95, 0x33}) ? kMarkGB18030 : kNoMark;
        }
    }
    if (n >= 3) {
        if (startsWith(b, {0xEF, 0xBB, 0xBF}))
            return kMarkUTF8;
        if (startsWith(b, {0xF7, 0x64, 0x4C}))
            return kMarkUTF1;
        if (startsWith(b, {0x0E, 0xFE, 0xFF}))
            return kMarkSCSU;
    }
    if (n >= 2) {
        if (startsWith(b, {0xFE, 0xFF}))
            return kMarkUTF16BigEndian;
        // Matches only for two or three bytes, since four were settled in the switch.
        if (startsWith(b, {0xFF, 0xFE}))
            return kMarkUTF16LittleEndian;
        // "+/" is plain text as often as not: only "+/v" with one of "89+/"
        // behind it is the UTF-7 mark.
        if (n == 4 && startsWith(b, {0x2B, 0x2F, 0x76}) &&
            (b[3] == 0x38 || b[3] == 0x39 || b[3] == 0x2B || b[3] == 0x2F))
            return kMarkUTF7;
        if (startsWith(b, {0xFB, 0xEE}))
            return kMarkBOCU1;
    }
    return kNoMark;
}

int32_t CTextFileReader::getByteOrderMarkLength(int code) {
    // These lengths must agree with the bytes detectByteOrderMark compares, because load skips
    // exactly this many.
    switch (code) {
    case kNoMark:
        return 0;
    case kMarkUTF8:
    case kMarkUTF1:
    case kMarkSCSU:
        return 3;
    case kMarkUTF16BigEndian:
    case kMarkUTF16LittleEndian:
    case kMarkBOCU1:
        return 2;
    case kMarkUTF32BigEndian:
    case kMarkUTF32LittleEndian:
    case kMarkUTF7:
    case kMarkUTFEBCDIC:
    case kMarkGB18030:
        return 4;
    default:
        return -1;
    }
}

void CTextFileReader::load(IInStream* stream, int hint) {
    if (!stream)
        throw CInvalidArgError(String("stream"), String("kivo::CTextFileReader::CTextFileReader"));
    m_source = stream;

    m_bytes = readRest(*stream);
    const int32_t size = static_cast<int32_t>(m_bytes.size());
    int mark = detectByteOrderMark(m_bytes.data(), std::min(size, 4));

    int32_t skipped = getByteOrderMarkLength(mark);
    // "+/v8" holds U+FEFF alone; a "-" that ends its shift belongs to the mark.
    if (mark == kMarkUTF7 && m_bytes[3] == 0x38 && size > skipped && m_bytes[skipped] == 0x2D)
        ++skipped;
    // EF BB BF 68 69 has size 5 and skips 3, which leaves length 2 with rest at 68. A mark alone
    // leaves 0 and gives an empty text.
    int32_t length = size - skipped;
    uint8_t* rest = m_bytes.data() + skipped;
    if (length <= 0) {
        m_text = String();
    } else {
        Decoding decoding = decodingOf(mark, hint, rest, length);
        if (decoding == Decoding::kUTF8) {
            // Kept as bytes: the text is decoded when it is asked for, and the
            // lines straight from the bytes.
            m_utf8Lines.reset(new CUTF8LineTokenizer(rest, length));
            // Leaves before the bytes are dropped below; m_bytes must stay unchanged from here on,
            // as the tokenizer works from it.
            return;
        }
        m_text = decode(decoding, rest, length);
    }
    // The swap gives the memory back, which clear() need not do.
    std::vector<uint8_t>().swap(m_bytes);
}

CStringLineTokenizerEnum& CTextFileReader::lines() {
    // Made on first use, so a caller of getText alone does not pay for it. Call this only without
    // m_utf8Lines: on the UTF-8 route m_text stays empty until getText fills it.
    if (!m_lines)
        m_lines = CStringLineTokenizerEnum::createSharing(m_text);
    return *m_lines;
}

// Does not check that a line is left; readLine and readToEnd ask hasMoreLines before each call.
String CTextFileReader::nextLine() {
    return m_utf8Lines ? m_utf8Lines->next() : lines().next();
}

bool CTextFileReader::hasMoreLines() {
    return m_utf8Lines ? m_utf8Lines->hasMore() : lines().hasMore();
}

void CTextFileReader::reset() {
    if (m_utf8Lines)
        m_utf8Lines->reset();
    else
        lines().reset();
}

String CTextFileReader::readLine() {
    // Reading past the last line raises an exception, so a loop has to ask hasMoreLines first.
    if (!hasMoreLines())
        throw CException(String("Error readline. No more lines to read"), String());
    return nextLine();
}

String CTextFileReader::readToEnd() {
    // Starts at the current position: once readLine has taken a from the lines a, b and c, the
    // result is "b\nc" and no line is left.
    std::wstring joined;
    while (hasMoreLines()) {
        String line = nextLine();
        if (!joined.empty())
            joined += L'\n';
        appendWide(joined, line);
    }
    return joined.empty() ? String() : String::fromWChar(joined.c_str(), static_cast<int>(joined.size()));
}

int32_t CTextFileReader::getLineCount() {
    return m_utf8Lines ? m_utf8Lines->getLineCount() : lines().getLineCount();
}

String CTextFileReader::getText() {
    // The flag, not an empty m_text, records the decoding, since bytes that start with 0 decode to
    // an empty string and would be decoded again on each call. The line position plays no part.
    if (m_utf8Lines && !m_textDecoded) {
        m_text = decodeUTF8(m_utf8Lines->getBytes(), m_utf8Lines->getByteLength());
        m_textDecoded = true;
    }
    return m_text;
}

} // namespace kivo
