// Reads a file of a media player. The first read that needs data starts the
// device read of the whole file, which the transfer appends to the buffer;
// reads take from its front, waiting in steps while the transfer runs.
#pragma once

#include "kivo/IInStream.h"
#include "kivo/filesystem/wmd/win32/CWMDFileStreamBase.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileInStream : public CWMDFileStreamBase, public virtual IInStream {
public:
    // The share mode has no effect. Raises CFileNotFoundError when the
    // media-player file system finds no file for the URI.
    CWMDFileInStream(IURI* uri, int32_t shareMode);
    ~CWMDFileInStream() override;

    // Short of count bytes: CError "could not read any more data from WMD
    // stream", or CWMDError when the transfer failed or made no progress
    // (nor began) for 30 seconds.
    void readFully(void* buffer, int32_t count) override;
    // At most what is left of the file; fewer only when the device delivered
    // fewer. Raises as readFully when it delivered nothing more.
    int32_t read(void* buffer, int32_t count) override;
    int32_t readBuffer(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipBytes(int32_t count) override;
    bool isEndOfStream() override;

private:
    void waitForData(int64_t count);
    bool startDeviceRead();
    // Under the mutex: count bytes into buffer (dropped when null), or fewer
    // where allowed.
    int32_t take(void* buffer, int32_t count, bool exact);

    bool m_readStarted;
};

// The input stream of the factory.
P<IInStream> newFileInStream(IURI* uri, int32_t shareMode);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
