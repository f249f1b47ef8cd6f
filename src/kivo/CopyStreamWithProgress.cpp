/*
 * Moves the bytes through one heap buffer in a cycle of read, report and write until the input
 * says it is at its end.
 */
#include "kivo/CopyStreamWithProgress.h"

#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/P.h"

#include <memory>

namespace kivo {

bool copyStreamWithProgress(IInStream& input, IOutStream& output, ICopyFileProgressListener* listener,
                            int32_t bufferSize) {
    // These references keep the three objects alive should a listener callback drop the caller's.
    P<IInStream> keepInput(&input);
    P<IOutStream> keepOutput(&output);
    P<ICopyFileProgressListener> keepListener(listener);
    int32_t size = bufferSize > 0 ? bufferSize : 65536;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
    int64_t total = input.getSize();
    while (!input.isEndOfStream()) {
        int32_t n = input.read(buffer.get(), size);
        if (listener && !listener->onProgress(input.getPosition(), total))
            return false;
        // A read of 0 or less writes nothing, and isEndOfStream alone decides whether the loop
        // goes on.
        if (n > 0)
            output.write(buffer.get(), n);
    }
    return true;
}

} // namespace kivo
