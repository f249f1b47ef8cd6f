// An in-out stream that returns to positions it marked.
#pragma once

#include "kivo/IIOStream.h"
#include "kivo/IStreamMarker.h"
#include "kivo/P.h"

namespace kivo {

class IResetableIOStream : public virtual IIOStream {
public:
    // A new marker holding the current position.
    virtual P<IStreamMarker> mark() = 0;
    // Back to the marked position; a marker of another stream class throws CCastError.
    virtual void reset(IStreamMarker* marker) = 0;
};

} // namespace kivo
