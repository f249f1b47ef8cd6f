// Reads the data of one object on a Windows Portable Devices device, such as
// a photo on a camera. The device is asked only in whole chunks of the size
// it calls optimal; what a chunk brings beyond a request waits in a cache
// for the next read.
//
// The stream opens its own connection to the device, and closing it ends
// that connection. A read the object's data cannot satisfy raises: a short
// device never makes a read wait or spin.
#pragma once

#include "kivo/CBufferedIOStream.h"
#include "kivo/CObject.h"
#include "kivo/IInStream.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <cstdint>

namespace kivo {
namespace imaging {
namespace win32 {

class CWpdFileInStream : public CObject, public virtual IInStream {
public:
    // uri in either form; the share mode has no meaning on a device. Raises
    // CFileNotFoundError for an object that is not there and CWpdImagingError
    // for a failed step of opening.
    CWpdFileInStream(const IURI* uri, int32_t shareMode);
    ~CWpdFileInStream() override;

    int64_t getPosition() override;
    // As the device reported it when the stream was opened.
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    // The form with object names when the imaging file system's
    // registration flag is set, else the form with object ids.
    P<IURI> getURI() override;

    // Exactly count bytes, else CError "could not read any more data from
    // wpf stream" with nothing consumed.
    void readFully(void* buffer, int32_t count) override;
    // Up to count bytes, fewer only at the end of the object; data that end
    // before the size raise CEndOfStreamError with nothing consumed.
    int32_t read(void* buffer, int32_t count) override;
    int32_t readBuffer(void* buffer, int32_t count) override;
    // Exactly count bytes, else CEndOfStreamError once the data have ended.
    void skipFully(int32_t count) override;
    // Up to count bytes, fewer only at the end of the object.
    int32_t skip(int32_t count) override;
    int32_t skipBytes(int32_t count) override;
    bool isEndOfStream() override;

private:
    // Raises CStreamClosedError once closed.
    void requireOpen();
    // One chunk's read from the device into target; 0 once the data end.
    // A failed read raises CWpdImagingError "error reading from wpd stream".
    uint32_t readChunk(uint8_t* target);
    // Fetches chunks until the cache holds count bytes or the data end.
    void fillCache(int32_t count);
    // count bytes into buffer, or false with nothing consumed when the data
    // end first; device errors also leave nothing consumed.
    bool take(uint8_t* buffer, int32_t count);
    // Puts bytes read past the cache back before what it holds.
    void putBack(const uint8_t* bytes, int32_t count);
    // Drops count bytes, as far as the data reach; returns the count dropped.
    int32_t drop(int32_t count);
    void releaseDevice();

    P<IURI> m_systemURI;
    P<IURI> m_humanReadableURI;
    int64_t m_size;
    int64_t m_position;
    String m_deviceId;
    String m_objectId;
    kivo::win32::TComPointer<IPortableDevice> m_device;
    kivo::win32::TComPointer<IPortableDeviceContent> m_content;
    kivo::win32::TComPointer<IPortableDeviceResources> m_resources;
    kivo::win32::TComPointer<IStream> m_deviceStream;
    P<IMemoryBlock> m_chunk;
    // The object's bytes from the position on, as far as fetched.
    P<CBufferedIOStream> m_cache;
};

} // namespace win32
} // namespace imaging
} // namespace kivo
