/*
 * Copies by alternating this stream's read with the target's write.
 */
#include "kivo/IInStream.h"

#include "kivo/IOutStream.h"
#include "kivo/ISignal.h"
#include "kivo/StreamCopyBuffer.h"

namespace kivo {

void IInStream::copyTo(IOutStream& target, uint8_t* buffer, uint32_t bufferSize, ISignal* cancel) {
    StreamCopyBuffer copy(buffer, bufferSize, "kivo::IInStream::copyTo");
    while (!isEndOfStream() && !(cancel && cancel->poll())) {
        int32_t n = read(copy.data(), copy.size());
        // Writes only the n bytes just read, since a round may come up short.
        target.write(copy.data(), n);
    }
}

} // namespace kivo
