// Writes a new object onto a Windows Portable Devices device, such as a
// picture copied onto a camera. A device creates an object together with
// its data stream and must be told its size then, so nothing reaches the
// device before setTargetFileSize or setSourceFile; writes before that
// raise. Written bytes go to the device in chunks of the size it calls
// optimal, the rest at flush or close, and closing commits the object.
//
// An object already standing at the target is replaced: it is deleted only
// once the new one has been committed. A failed write or commit discards
// the new object, so no truncated object is left behind.
#pragma once

#include "kivo/CBufferedIOStream.h"
#include "kivo/CObject.h"
#include "kivo/IOutStream.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <cstdint>

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdFileOutStream : public CObject, public virtual IOutStream {
public:
    // target in either form. Share mode, creation and the fourth flag have
    // no meaning on a device. Reads the device (the parent folder) but
    // creates nothing on it; a target whose folder is the device root, or
    // that names no folder, goes under "DEVICE".
    CWpdFileOutStream(const IURI* target, int32_t shareMode, int32_t creation, bool deleteOnClose);
    ~CWpdFileOutStream() override;

    // Takes format, content type and size from an existing file (any file
    // system) and creates the object; a missing source or a folder raises
    // "Source file does not exist". Nothing happens once the object exists.
    virtual void setSourceFile(const IURI* source);
    // Creates the object with that size; a negative size raises "Tried to
    // set an invalid target file size". Nothing happens once it exists.
    virtual void setTargetFileSize(int64_t size);
    // The device's optimal write size; 0 before the object exists. Callers
    // use it as their copy buffer size.
    virtual uint32_t getOptimalBufferSize();
    // Drops the new object: nothing more is sent, nothing is committed, and
    // the stream is closed.
    virtual void discard();

    int64_t getPosition() override;
    int64_t getSize() override;
    // True until the object exists, and again after closing.
    bool isClosed() override;
    // Sends the rest, commits and, once committed, deletes the object it
    // replaces; afterwards the system URI names the new object. A failed
    // commit raises "Could not write data to wpd stream".
    void close() override;
    P<IURI> getURI() override;

    // Before the object exists or after closing: "Target file size or
    // source file not initialized.". A device that fails a chunk or takes
    // less than all of it raises "Could not write data to wpd stream" and
    // the object is discarded.
    void write(const void* data, int32_t count) override;
    int32_t writeAndCount(const void* data, int32_t count) override;
    // Sends everything buffered.
    void flush() override;

private:
    // Chunks of the optimal size, and with remainder also what is left.
    void transferToDevice(bool withRemainder);
    void writeToDevice(const void* data, uint32_t count);
    void requireObject();
    void releaseDevice();
    void commit();

    P<IURI> m_targetURI;
    P<IURI> m_systemURI;
    P<IURI> m_humanReadableURI;
    int64_t m_size;
    int64_t m_position;
    String m_deviceId;
    String m_objectName;
    GUID m_contentType;
    GUID m_format;
    String m_parentId;
    // The parent folder's path in the system form, ending with "/".
    String m_parentPath;
    // The object the new one replaces; empty when none.
    String m_replacedObjectId;
    uint32_t m_optimalBufferSize;
    kivo::win32::TComPointer<IPortableDevice> m_device;
    kivo::win32::TComPointer<IPortableDeviceContent> m_content;
    kivo::win32::TComPointer<IStream> m_deviceStream;
    // Written bytes not yet sent.
    P<CBufferedIOStream> m_buffer;
    // One chunk taken from the buffer on its way to the device.
    P<IMemoryBlock> m_chunk;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
