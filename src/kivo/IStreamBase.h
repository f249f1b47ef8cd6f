// What every byte stream answers, whatever its direction. Positions and
// sizes are byte counts from the start of the stream.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IURI;

class IStreamBase : public virtual IBase {
public:
    virtual int64_t getPosition() = 0;
    // The bytes the stream holds (an output stream: written so far), or -1
    // when the size is not known in advance.
    virtual int64_t getSize() = 0;
    virtual bool isClosed() = 0;
    // Closing a closed stream does nothing.
    virtual void close() = 0;
    // The resource behind the stream, or null; answers also once closed.
    virtual P<IURI> getURI() = 0;
};

} // namespace kivo
