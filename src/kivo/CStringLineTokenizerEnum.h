// Hands out the lines of a text one at a time. Any run of CR and LF ends a
// line, so CR, LF and CRLF all count as one break, empty lines inside the
// text vanish and a final break makes no extra line; only a text that starts
// with breaks yields one empty first line. Reads a private wide copy that
// ends at the text's first U+0000, or, made by createSharing, the text's own
// wide form.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>
#include <string>

namespace kivo {

class CStringLineTokenizerEnum : public CObject {
public:
    explicit CStringLineTokenizerEnum(const String& text);
    ~CStringLineTokenizerEnum() override;

    CStringLineTokenizerEnum(const CStringLineTokenizerEnum&) = delete;
    CStringLineTokenizerEnum& operator=(const CStringLineTokenizerEnum&) = delete;

    static P<CStringLineTokenizerEnum> create(const String& text);
    // Keeps the text's wide form instead of a copy: for text whose buffer
    // nobody changes while the tokenizer lives (the text-file reader's own).
    static P<CStringLineTokenizerEnum> createSharing(const String& text);

    bool hasMore() const;
    // The next line as a new wide string, without its break; the empty
    // string at the end.
    String next();
    void reset();
    // The lines of the whole text, wherever the cursor stands.
    int32_t getLineCount() const;

private:
    struct Sharing {};
    CStringLineTokenizerEnum(const String& text, Sharing);

    std::wstring m_copy;
    // The terminated wide text a sharing tokenizer reads.
    String m_shared;
    const wchar_t* m_start;
    const wchar_t* m_cursor;
};

} // namespace kivo
