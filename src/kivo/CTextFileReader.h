// Reads a whole text file, or the rest of a stream, into memory, decodes it by
// its byte-order mark or, without one, by the caller's encoding hint, and hands
// it out line by line. Marks of encodings the reader does not decode are
// skipped and the rest is read as UTF-8. UTF-8 is kept as bytes, decoded into
// the text when that is first asked for and line by line for the lines
// (CUTF8LineTokenizer); other texts are decoded at once and cut into lines
// (CStringLineTokenizerEnum) from the first line asked for. No lock: one
// thread at a time.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ITextFileReader.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kivo {

class CStringLineTokenizerEnum;
class CUTF8LineTokenizer;
class IInStream;
class IURI;

class CTextFileReader : public CObject, public virtual ITextFileReader {
public:
    // Encoding hints, used only when the data carry no byte-order mark; any
    // other value reads the system code page.
    enum Hint : int {
        kHintCodePage = 0,
        kHintLatin1 = 1,
        kHintUTF8 = 2,
        kHintUTF16 = 3,  // little-endian
        kHintUTF32 = 4,  // little-endian
        // UTF-8 when the bytes are well-formed UTF-8, else the system code
        // page: no byte is dropped.
        kHintUTF8OrCodePage = 5,
    };

    // The byte-order marks detectByteOrderMark tells apart.
    enum ByteOrderMark : int {
        kNoMark = 0,
        kMarkUTF8 = 1,
        kMarkUTF16BigEndian = 2,
        kMarkUTF16LittleEndian = 3,
        kMarkUTF32BigEndian = 4,
        kMarkUTF32LittleEndian = 5,
        kMarkUTF7 = 6,
        kMarkUTF1 = 7,
        kMarkUTFEBCDIC = 8,
        kMarkSCSU = 9,
        kMarkBOCU1 = 10,
        kMarkGB18030 = 11,
    };

    // Opens the file through the stream manager, others may read and write
    // it meanwhile; the errors of opening pass to the caller.
    CTextFileReader(const IURI& uri, int hint);
    // Reads stream from its position to its end; the reader keeps it, open,
    // until it is destroyed. A null stream raises CInvalidArgError.
    CTextFileReader(IInStream* stream, int hint);
    ~CTextFileReader() override;

    CTextFileReader(const CTextFileReader&) = delete;
    CTextFileReader& operator=(const CTextFileReader&) = delete;

    // The most bytes asked of the source in one read while loading.
    static constexpr int32_t kReadRound = 256 * 1024;

    // The mark that the first n (at most 4) bytes start with.
    static int detectByteOrderMark(const uint8_t* bytes, int32_t n);
    // The bytes a mark takes up; -1 for an unknown code. A "-" that ends the
    // UTF-7 mark "+/v8" is skipped with it when the text is loaded.
    static int32_t getByteOrderMarkLength(int code);

    bool hasMoreLines() override;
    void reset() override;
    String readLine() override;
    String readToEnd() override;
    int32_t getLineCount() override;
    String getText() override;

private:
    void load(IInStream* stream, int hint);
    CStringLineTokenizerEnum& lines();
    String nextLine();

    String m_text;
    P<IInStream> m_source;
    P<CStringLineTokenizerEnum> m_lines;
    // The source's bytes while the text is UTF-8, and the lines cut from them.
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<CUTF8LineTokenizer> m_utf8Lines;
    bool m_textDecoded = false;
};

} // namespace kivo
