// A whole text, decoded once, handed out line by line.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class ITextFileReader : public virtual IBase {
public:
    virtual bool hasMoreLines() = 0;
    // Back to the first line.
    virtual void reset() = 0;
    // The next line without its line break; with none left it throws
    // CException "Error readline. No more lines to read".
    virtual String readLine() = 0;
    // The remaining lines joined with "\n"; afterwards none is left.
    virtual String readToEnd() = 0;
    // The lines of the whole text, wherever the reader stands.
    virtual int32_t getLineCount() = 0;
    // The whole decoded text, line breaks included.
    virtual String getText() = 0;
};

} // namespace kivo
