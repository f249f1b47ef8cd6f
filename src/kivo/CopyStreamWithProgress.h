// The byte copy of file copies between file systems: the rest of input into
// output, one buffer at a time, reporting the input's position after every
// read against the input's size read once before the copy.
#pragma once

#include <cstdint>

namespace kivo {

class ICopyFileProgressListener;
class IInStream;
class IOutStream;

// True when the input was copied to its end, false when the listener stopped
// it; the bytes of the read it stopped at are not written. A buffer size of
// 0 or less means 65536. Neither stream is flushed or closed.
bool copyStreamWithProgress(IInStream& input, IOutStream& output, ICopyFileProgressListener* listener,
                            int32_t bufferSize);

} // namespace kivo
