// Writes a new file onto a media player. The first write starts the device
// insert; each write puts its bytes into the buffer and returns once WMDM
// has taken them. Closing ends the file, and reports how the insert ended:
// a stream closed without any write still makes the (empty) file.
#pragma once

#include "kivo/CBufferedIOStream.h"
#include "kivo/IOutStream.h"
#include "kivo/filesystem/wmd/win32/CWMDFileStreamBase.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

class CWMDFileOutStream : public CWMDFileStreamBase, public virtual IOutStream {
public:
    // The output stream's buffer: it answers getURI with the source file the
    // stream copies, so that the insert finds that file's dates.
    class CBufferedIOStreamWrapper : public CBufferedIOStream {
    public:
        CBufferedIOStreamWrapper();
        P<IURI> getURI() override;
        // Keeps a clone; null forgets it.
        virtual void setSourceURI(IURI* source);

    private:
        P<IURI> m_sourceURI;
    };

    // Share mode and creation have no effect. With removeOnDestruction the
    // file is deleted from the device once the stream is destroyed.
    CWMDFileOutStream(IURI* uri, int32_t shareMode, int32_t creation, bool removeOnDestruction);
    ~CWMDFileOutStream() override;

    // Raises CWMDError when the insert cannot start, stalls or fails.
    void write(const void* data, int32_t count) override;
    int32_t writeAndCount(const void* data, int32_t count) override;
    // Until WMDM has taken every byte written.
    void flush() override;
    // The first call ends the file and waits for the insert's end; raises
    // CWMDError when the file could not be made.
    void close() override;

    // Gives the file up: a running insert is cancelled and waited for, and
    // neither close nor destruction makes the file any more. True when the
    // insert had completed all the same.
    virtual bool abandon();

    // The file copied, whose size the transfer announces and whose dates the
    // new device file receives.
    virtual void setSourceFile(IURI* source);

private:
    bool startDeviceInsert();
    [[noreturn]] void raiseNotStarted(const char* type);

    P<CBufferedIOStreamWrapper> m_wrapper;
    bool m_removeOnDestruction;
    bool m_closingDone;
    bool m_insertStarted;
};

// The output stream of the factory and of the file copy.
P<IOutStream> newFileOutStream(IURI* uri, int32_t shareMode, int32_t creation, bool removeOnDestruction);

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
