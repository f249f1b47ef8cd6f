#include "kivo/IOutStream.h"

#include "kivo/IInStream.h"
#include "kivo/ISignal.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IThreadManager.h"
#include "kivo/StreamCopyBuffer.h"

namespace kivo {

void IOutStream::copyFrom(IInStream& source, uint8_t* buffer, uint32_t bufferSize, ISignal* cancel) {
    StreamCopyBuffer copy(buffer, bufferSize, "kivo::IOutStream::copyFrom");
    while (!source.isEndOfStream() && !(cancel && cancel->poll())) {
        int32_t n = source.read(copy.data(), copy.size());
        if (n < 1) {
            // A source still filling (a pipe, a growing file) has nothing yet.
            getGlobalInstance<IThreadManager>()->sleep(100);
            continue;
        }
        write(copy.data(), n);
    }
}

} // namespace kivo
