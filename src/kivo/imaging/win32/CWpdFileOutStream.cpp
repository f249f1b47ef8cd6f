/*
 * Sends a file to a portable device as a new object. The constructor resolves the target into
 * parent folder, name and format; setTargetFileSize, called directly or through setSourceFile,
 * opens a connection and creates the object's stream. write then passes data on in chunks, with
 * m_buffer holding what does not fill one, and close sends the rest and commits. m_deviceStream
 * marks the state for all of them: it is null before creation and again after close, discard or a
 * failed write.
 */
#include "kivo/imaging/win32/CWpdFileOutStream.h"

#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/StreamArguments.h"
#include "kivo/StdWString.h"
#include "kivo/imaging/CWpdImagingError.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/imaging/win32/WpdContentFormats.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {

using kivo::win32::TComPointer;

namespace {

const char kWriteFailed[] = "Could not write data to wpd stream";

[[noreturn]] void throwStreamError(const char* message, HRESULT result) {
    throw CWpdImagingError(String(message), String("CWpdFileOutStream"), result, 0, String("unknown file"));
}

// Slashes inside the text stay: "/o12/" becomes "o12" and "/a/b/" becomes "a/b". Text made of
// slashes alone gives an empty string, which the constructor takes as the device root.
String withoutOuterSlashes(const String& text) {
    std::wstring wide = wideOf(text);
    size_t begin = wide.find_first_not_of(L'/');
    if (begin == std::wstring::npos)
        return String::fromWChar(L"");
    return stringOf(wide.substr(begin, wide.find_last_not_of(L'/') + 1 - begin));
}

} // namespace

CWpdFileOutStream::CWpdFileOutStream(const IURI* target, int32_t, int32_t, bool)
    : m_size(0),
      m_position(0),
      m_contentType(WPD_CONTENT_TYPE_UNSPECIFIED),
      m_format(WPD_OBJECT_FORMAT_UNSPECIFIED),
      m_optimalBufferSize(0),
      m_buffer(make<CBufferedIOStream>()) {
    P<IImaging> imaging = getGlobalInstance<IImaging>();
    m_systemURI = imaging->convertToSystemURI(target, true);
    if (!m_systemURI)
        throw CFileNotFoundError(target);
    // A copy of its own, because commit may have to convert the target again long after the
    // constructor has returned.
    m_targetURI = target->clone();
    m_humanReadableURI = imaging->convertToHumanReadableURI(m_systemURI, true);
    m_deviceId = m_systemURI->getFragment();
    m_objectName = target->getFilename();
    // Judged by the target's name for now; setSourceFile replaces both values with those for the
    // source's name.
    m_format = getFormatAndContentType(m_objectName, &m_contentType);

    P<IURI> folder = target->getFolderURI();
    // The folder counts when it has a system form and exists as a folder. Otherwise m_parentId
    // stays empty and the block below chooses the device root.
    if (folder && !folder->isEmpty()) {
        P<IURI> folderSystemURI = imaging->convertToSystemURI(folder, true);
        P<IFileObject> object = folderSystemURI ? imaging->tryCreateFileObject(folderSystemURI) : nullptr;
        if (object && object->isFolder()) {
            // System paths are built from object ids, so the last item of the folder's path is the
            // id the device expects as the parent.
            m_parentId = withoutOuterSlashes(folderSystemURI->getItemname());
            m_parentPath = folderSystemURI->getPath();
        }
    }
    if (m_parentId->isEmpty()) {
        m_parentId = String(WPD_DEVICE_OBJECT_ID);
        m_parentPath = String::fromWChar(L"/");
    }
    // commit appends the new object's id directly, so the slash must be there already: "/o1"
    // becomes "/o1/", and later "/o1/o7".
    if (!wideOf(m_parentPath).empty() && wideOf(m_parentPath).back() != L'/')
        m_parentPath = stringOf(wideOf(m_parentPath) + L"/");
}

// Destroying an open stream commits what was written; a caller that wants to give the object up
// has to call discard first. Errors are swallowed because a destructor must not throw, so a caller
// that needs to know of them calls close itself.
CWpdFileOutStream::~CWpdFileOutStream() {
    try {
        close();
    } catch (...) {
    }
    releaseDevice();
}

void CWpdFileOutStream::setSourceFile(const IURI* source) {
    if (m_deviceStream)
        return;
    P<IFileObject> object;
    // A lookup that fails with CError ends in the same error as a missing source.
    try {
        object = source ? getGlobalInstance<IFileSystemManager>()->createFileObject(source) : nullptr;
    } catch (const CError&) {
        object = nullptr;
    }
    if (!object || object->isFolder())
        throwStreamError("Source file does not exist", E_INVALIDARG);
    m_format = getFormatAndContentType(object->getName(), &m_contentType);
    // A source of unknown size reports all bits set, as CWpdFileObject does. The cast turns that
    // into -1, which setTargetFileSize refuses.
    setTargetFileSize(static_cast<int64_t>(object->getSize()));
}

// The connection is built up in local pointers and moved into the members at the end. If a step
// fails, the locals release what was opened, the stream still counts as not initialized, and the
// call can be repeated.
void CWpdFileOutStream::setTargetFileSize(int64_t size) {
    if (m_deviceStream)
        return;
    if (size < 0)
        throwStreamError("Tried to set an invalid target file size", E_INVALIDARG);
    P<IImaging> imaging = getGlobalInstance<IImaging>();
    P<IFileObject> existing = imaging->tryCreateFileObject(m_systemURI);
    // Noted before the new object exists, since a later lookup by the same target could find the
    // new one. A folder at the target is not marked for replacement.
    m_replacedObjectId = existing && existing->isFile() ? getObjectIdFromURI(m_systemURI) : String::fromWChar(L"");

    TComPointer<IPortableDevice> device;
    KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDevice, IID_IPortableDevice,
                                                          device.receiveVoid()),
                   "could not create portable device for file transfer");
    {
        TComPointer<IPortableDeviceValues> client(createClientInformation());
        KIVO_WPD_CHECK(device->Open(wideOf(m_deviceId).c_str(), client.get()),
                       "could not open device for file transfer");
    }
    TComPointer<IPortableDeviceContent> content;
    KIVO_WPD_CHECK(device->Content(content.receive()), "could not create device content for file transfer");
    TComPointer<IPortableDeviceValues> values;
    KIVO_WPD_CHECK(kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceValues, IID_IPortableDeviceValues,
                                                          values.receiveVoid()),
                   "could not create folder property container");
    KIVO_WPD_CHECK(values->SetStringValue(WPD_OBJECT_PARENT_ID, wideOf(m_parentId).c_str()),
                   "could not set parent folder");
    std::wstring name = wideOf(m_objectName);
    KIVO_WPD_CHECK(values->SetStringValue(WPD_OBJECT_NAME, name.c_str()), "could not set object name");
    KIVO_WPD_CHECK(values->SetStringValue(WPD_OBJECT_ORIGINAL_FILE_NAME, name.c_str()), "could not set original name");
    KIVO_WPD_CHECK(values->SetGuidValue(WPD_OBJECT_CONTENT_TYPE, m_contentType), "could not set object content type");
    KIVO_WPD_CHECK(values->SetGuidValue(WPD_OBJECT_FORMAT, m_format), "could not set object format");
    KIVO_WPD_CHECK(values->SetUnsignedLargeIntegerValue(WPD_OBJECT_SIZE, static_cast<ULONGLONG>(size)),
                   "could not set object size");
    DWORD optimalSize = 0;
    TComPointer<IStream> stream;
    // The properties travel with this call, so all of them, the size included, have to be set
    // above it.
    KIVO_WPD_CHECK(content->CreateObjectWithPropertiesAndData(values.get(), stream.receive(), &optimalSize, nullptr),
                   "could not create stream for file transfer");
    // Chunk sizes are handled as int32_t further on; without the cap, an answer of 2147483648
    // would turn negative in the casts.
    m_optimalBufferSize = std::min<DWORD>(optimalSize, INT32_MAX);
    m_chunk = CMemoryBlock::create(static_cast<int32_t>(m_optimalBufferSize));
    m_device = std::move(device);
    m_content = std::move(content);
    // Set last, because a non-null stream is what tells the other methods that the object is
    // ready.
    m_deviceStream = std::move(stream);
}

uint32_t CWpdFileOutStream::getOptimalBufferSize() {
    return m_optimalBufferSize;
}

// An object already at the target survives this, since its deletion belongs to commit.
void CWpdFileOutStream::discard() {
    if (m_deviceStream)
        m_deviceStream->Revert();
    releaseDevice();
}

// Lets go in the reverse order of creation and drops unsent bytes. It may run repeatedly, as it
// does when the destructor follows a close.
void CWpdFileOutStream::releaseDevice() {
    m_deviceStream.reset();
    m_content.reset();
    m_device.reset();
    m_buffer->clear();
}

int64_t CWpdFileOutStream::getPosition() {
    return m_position;
}

int64_t CWpdFileOutStream::getSize() {
    return m_size;
}

bool CWpdFileOutStream::isClosed() {
    return !m_deviceStream;
}

// A second close does nothing. If sending the rest fails, writeToDevice has already discarded the
// object and its exception keeps commit from being reached.
void CWpdFileOutStream::close() {
    if (!m_deviceStream)
        return;
    transferToDevice(true);
    commit();
}

// The new object's id comes from the committed stream where the device
// names it; otherwise the target is looked up again, once the object it
// replaces has gone.
void CWpdFileOutStream::commit() {
    HRESULT committed = m_deviceStream->Commit(STGC_DEFAULT);
    if (committed != S_OK) {
        discard();
        KIVO_WPD_CHECK(committed, kWriteFailed);
    }
    std::wstring newId;
    TComPointer<IPortableDeviceDataStream> dataStream;
    if (SUCCEEDED(m_deviceStream->QueryInterface(IID_IPortableDeviceDataStream, dataStream.receiveVoid())) &&
        dataStream) {
        LPWSTR id = nullptr;
        if (dataStream->GetObjectID(&id) == S_OK && id)
            newId = id;
        CoTaskMemFree(id);
    }
    dataStream.reset();
    // Where the old object cannot be removed, the new one goes instead, so
    // the device is not left holding two objects of one name.
    if (!m_replacedObjectId->isEmpty() && wideOf(m_replacedObjectId) != newId) {
        try {
            deleteDeviceObject(m_content.get(), wideOf(m_replacedObjectId), false);
        } catch (...) {
            if (!newId.empty()) {
                try {
                    deleteDeviceObject(m_content.get(), newId, false);
                } catch (...) {
                }
            }
            releaseDevice();
            // Raises the error of the first deletion; a failure while removing the new object is
            // swallowed above so that it cannot take its place.
            throw;
        }
    }
    releaseDevice();
    if (!newId.empty())
        m_systemURI = makeDeviceURI(stringOf(wideOf(m_parentPath) + newId), m_deviceId);
    else
        m_systemURI = getGlobalInstance<IImaging>()->convertToSystemURI(m_targetURI, true);
}

P<IURI> CWpdFileOutStream::getURI() {
    return getGlobalInstance<IImaging>()->getRegistrationFlag() ? m_humanReadableURI : m_systemURI;
}

void CWpdFileOutStream::requireObject() {
    if (!m_deviceStream)
        throwStreamError("Target file size or source file not initialized.", E_POINTER);
}

// Whole chunks of the caller's bytes go to the device without passing
// through the buffer; the device sees the same chunks either way.
void CWpdFileOutStream::write(const void* data, int32_t count) {
    requireObject();
    requireCount(count, data, true, "CWpdFileOutStream::write", this);
    if (count <= 0)
        return;
    auto bytes = static_cast<const uint8_t*>(data);
    int32_t left = count;
    // Counts bytes accepted from the caller, including those still waiting in the buffer.
    m_position += count;
    m_size = std::max(m_size, m_position);
    const int32_t chunkSize = static_cast<int32_t>(m_optimalBufferSize);
    // Without a chunk size everything collects in the buffer until flush or close.
    if (chunkSize == 0) {
        m_buffer->write(bytes, left);
        return;
    }
    // Buffered bytes are older and must go first. With chunks of 1000, 300 bytes buffered and 2500
    // written, 700 top up the buffer and one chunk is sent; of the 1800 left, the loop sends 1000
    // and 800 are buffered. The buffer holds less than a chunk between writes, so the top-up is
    // positive.
    if (m_buffer->getSize() > 0) {
        int32_t topUp = static_cast<int32_t>(std::min<int64_t>(left, chunkSize - m_buffer->getSize()));
        m_buffer->write(bytes, topUp);
        bytes += topUp;
        left -= topUp;
        transferToDevice(false);
    }
    for (; left >= chunkSize; bytes += chunkSize, left -= chunkSize)
        writeToDevice(bytes, static_cast<uint32_t>(chunkSize));
    if (left > 0)
        m_buffer->write(bytes, left);
}

int32_t CWpdFileOutStream::writeAndCount(const void* data, int32_t count) {
    write(data, count);
    return count;
}

// Sends a short chunk if need be but does not commit. Before the object exists it does nothing,
// where write would raise.
void CWpdFileOutStream::flush() {
    transferToDevice(true);
}

// An optimal size of 0 sends nothing but the remainder: there are no whole
// chunks of nothing to send.
void CWpdFileOutStream::transferToDevice(bool withRemainder) {
    if (!m_deviceStream)
        return;
    const int32_t chunkSize = static_cast<int32_t>(m_optimalBufferSize);
    auto chunk = static_cast<uint8_t*>(m_chunk->getData());
    while (chunkSize > 0 && m_buffer->getSize() >= chunkSize) {
        m_buffer->readFully(chunk, chunkSize);
        writeToDevice(chunk, static_cast<uint32_t>(chunkSize));
    }
    int32_t rest = static_cast<int32_t>(m_buffer->getSize());
    if (!withRemainder || rest == 0)
        return;
    // Gets memory of its own because m_chunk may be too small: with a chunk size of 0 the rest is
    // the whole buffer.
    std::vector<uint8_t> remainder(static_cast<size_t>(rest));
    m_buffer->readFully(remainder.data(), rest);
    writeToDevice(remainder.data(), static_cast<uint32_t>(rest));
}

// A chunk the device fails or takes only in part leaves the object
// incomplete: it is discarded rather than committed later.
void CWpdFileOutStream::writeToDevice(const void* data, uint32_t count) {
    ULONG written = 0;
    HRESULT result = m_deviceStream->Write(data, count, &written);
    if (result == S_OK && written == count)
        return;
    // Also releases the stream, so a later write raises as not initialized and a later close
    // commits nothing.
    discard();
    // A short write can come back with S_OK, which would pass the check, so it is given an error
    // code here.
    KIVO_WPD_CHECK(result == S_OK ? STG_E_WRITEFAULT : result, kWriteFailed);
}

} // namespace win32
} // namespace imaging
} // namespace kivo
