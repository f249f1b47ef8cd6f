// Hands out the lines of UTF-8 bytes, decoding one line at a time: the same
// lines CStringLineTokenizerEnum gives over the bytes' wide text (which ends
// at their first 0 byte), without decoding the whole text first. CR and LF
// bytes never occur inside a sequence, so the text's breaks are the bytes'
// breaks; a stretch between breaks that decodes to nothing (bytes that start
// no character, surrogate values) joins the run of breaks around it, as an
// empty line does in the text. Reads bytes that its owner keeps unchanged.
#pragma once

#include "kivo/ICharEncoding.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/UnicodeTranscoding.h"

#include <cstdint>
#include <vector>

namespace kivo {

class CUTF8LineTokenizer {
public:
    CUTF8LineTokenizer(const uint8_t* bytes, int32_t length);

    CUTF8LineTokenizer(const CUTF8LineTokenizer&) = delete;
    CUTF8LineTokenizer& operator=(const CUTF8LineTokenizer&) = delete;

    bool hasMore();
    // The next line as a new wide string, without its break; the empty
    // string at the end.
    String next();
    void reset();
    // The lines of the whole text, wherever the cursor stands.
    int32_t getLineCount() const;

    // utf8ToUTF16 into wchar_t units, quicker on text that mixes ASCII with
    // other characters: the common well-formed sequences inline, everything
    // else through the exact decoder, with its answers (a byte that starts no
    // sequence is skipped, a surrogate value dropped). out holds at least
    // length units.
    static TranscodedSize decodeRun(const uint8_t* bytes, int32_t length, wchar_t* out);

    const uint8_t* getBytes() const { return m_bytes; }
    int32_t getByteLength() const { return m_length; }

private:
    // The units a line may take before the buffer grows.
    static constexpr int32_t kUnitsAtFirst = 4096;

    // The first CR, LF or 0 byte from at, or the end.
    int32_t stopAfter(int32_t at) const;
    bool isBreakAt(int32_t position) const;
    // Whether any character decodes from at before the stop.
    bool decodesAnything(int32_t at) const;
    // Where the line after the stretch ending at stop starts, past the run
    // of breaks and of stretches that decode to nothing; the end when the
    // text holds no further line.
    int32_t findNextLine(int32_t stop) const;
    // Where the first line starts: 0, or the end for a text with no line.
    int32_t findFirstLine() const;

    const uint8_t* m_bytes;
    int32_t m_length;
    // Where the next line's bytes start; m_length when none is left, -1
    // before the first line is looked for.
    int32_t m_position;
    std::vector<wchar_t> m_units;
    // Looked up once: every line is a UTF-16 string.
    const P<ICharEncoding> m_utf16;
};

} // namespace kivo
