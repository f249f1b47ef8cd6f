// The common part of the media-player file streams: each moves its file with
// one WMDM transfer through a transfer operation, with a memory buffer
// between the caller and the transfer, both used under the stream's mutex.
// The stream counts as closed while no transfer runs: before the first one
// has begun and again once it has ended.
#pragma once

#include "kivo/CBufferedIOStream.h"
#include "kivo/CObject.h"
#include "kivo/IMutex.h"
#include "kivo/IStreamBase.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/filesystem/wmd/win32/CWMDStreamOperation.h"
#include "kivo/win32/TComPointer.h"

#include <atomic>
#include <cstdint>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileStreamBase : public CObject, public virtual IStreamBase {
public:
    // Raises CInvalidArgError without a URI.
    explicit CWMDFileStreamBase(IURI* uri);
    ~CWMDFileStreamBase() override;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    // Cancels a running transfer and waits until it stops running, or stalls.
    void close() override;
    P<IURI> getURI() override;

    // Whether the device transfer runs on a thread of its own; true at first.
    virtual bool isThreaded();
    virtual void setThreaded(bool threaded);

protected:
    // Raises CWMDError when the transfer stalled or ended with a failure.
    void raiseIfFailed(const char* type);
    // The stall of a wait the stream gave up on.
    void noteStalled() { m_stalled = true; }

    P<IURI> m_uri;
    std::atomic<int64_t> m_size;
    std::atomic<int64_t> m_position;
    String m_deviceId;
    String m_devicePath;
    std::atomic<bool> m_threaded;
    P<IMutex> m_mutex;
    P<CBufferedIOStream> m_buffer;
    kivo::win32::TComPointer<CWMDStreamOperation> m_operation;

private:
    bool m_stalled;
};

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
