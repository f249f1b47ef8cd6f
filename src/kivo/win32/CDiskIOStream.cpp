/*
 * Carries each operation on an open disk file to the Win32 call behind it. The constructor checks
 * the URI and the modes before it opens the handle. From then on reads, writes, seeks, flushes and
 * size queries take the mutex, get the handle through openHandle and turn a failed call into an
 * exception. The file position belongs to the system handle, so reading, writing, skipping and
 * marking all share it. Closing swaps the handle for INVALID_HANDLE_VALUE, which is the only
 * closed flag there is.
 */
#include "kivo/win32/CDiskIOStream.h"

#include "kivo/CEndOfStreamError.h"
#include "kivo/CFileAccessDeniedError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CLock.h"
#include "kivo/CStreamClosedError.h"
#include "kivo/CStreamError.h"
#include "kivo/Cast.h"
#include "kivo/IPathes.h"
#include "kivo/win32/DiskOpenFunction.h"
#include "kivo/win32/DiskWriteFunction.h"
#include "kivo/win32/OsUtilities.h"
#include "kivo/win32/Win32Error.h"

#include <windows.h>

namespace kivo {
namespace win32 {

namespace {

constexpr uint32_t kNever = uint32_t(-1);

bool isDiskURI(const IURI& uri) {
    return (uri.hasScheme(String("file")) || !uri.hasScheme()) && uri.hasPath();
}

DWORD shareFlags(int32_t shareMode) {
    switch (shareMode) {
    case 0:
        return 0;
    case 1:
        return FILE_SHARE_READ;
    case 2:
        // Asked at every open: the 9x family has no delete sharing.
        return FILE_SHARE_READ | FILE_SHARE_WRITE |
               (isWindowsVersionAtLeast(5, 0, kNever, kNever) ? FILE_SHARE_DELETE : 0);
    default:
        throw CInvalidArgError(String(), String());
    }
}

// 2 empties a file that already exists, while 3 keeps its content and creates the file only when
// it is missing.
DWORD creationDisposition(int32_t creation) {
    switch (creation) {
    case 1:
        return OPEN_EXISTING;
    case 2:
        return CREATE_ALWAYS;
    case 3:
        return OPEN_ALWAYS;
    default:
        throw CInvalidArgError(String(), String());
    }
}

// The two bits combine, so 3 asks for reading and writing; other bits are ignored.
DWORD accessFlags(int32_t access) {
    return ((access & 1) ? GENERIC_READ : 0) | ((access & 2) ? GENERIC_WRITE : 0);
}

// A negative count would reach the system as one of about 4 GB.
void requireCount(int32_t count, const char* method) {
    if (count < 0)
        throw CInvalidArgError(String("count"), String(method));
}

// Must directly follow the failed call, because a further system call may replace the thread's
// error code.
[[noreturn]] void throwLastError() {
    throwWin32Error(GetLastError(), String(nullptr));
}

} // namespace

CDiskIOStream::CDiskIOStream(const IURI& uri, int32_t shareMode, int32_t creation, int32_t access,
                             bool deleteOnClose)
    : m_handle(INVALID_HANDLE_VALUE), m_uri(uri.clone()) {
    if (!isDiskURI(uri))
        throw CFileNotFoundError(&uri);
    // All three conversions come before the open, so a bad mode throws before CREATE_ALWAYS could
    // empty an existing file.
    DWORD share = shareFlags(shareMode);
    DWORD disposition = creationDisposition(creation);
    DWORD desiredAccess = accessFlags(access);
    String path = String::toWChar(uriToNativePath(&uri, true));
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (deleteOnClose ? FILE_FLAG_DELETE_ON_CLOSE : 0);
    HANDLE handle = diskOpenFunction()(static_cast<const wchar_t*>(path->getData()), desiredAccess, share, nullptr,
                                       disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Saved at once, before building an exception can change it.
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            throw CFileNotFoundError(&uri);
        if (code == ERROR_ACCESS_DENIED)
            throw CFileAccessDeniedError(&uri);
        throwWin32Error(code, String(nullptr));
    }
    m_handle = handle;
}

CDiskIOStream::~CDiskIOStream() {
    // The exchange leaves the closed value behind, so a handle already taken by close is not
    // closed twice.
    HANDLE handle = m_handle.exchange(INVALID_HANDLE_VALUE);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
}

// The caller keeps the mutex until its system call returns; otherwise close could invalidate the
// handle between this check and its use.
void* CDiskIOStream::openHandle() const {
    HANDLE handle = m_handle;
    if (handle == INVALID_HANDLE_VALUE)
        throw CStreamClosedError();
    return handle;
}

// A target before the start of the file makes the system call fail, and so throws.
int64_t CDiskIOStream::moveFilePointer(int64_t distance, uint32_t origin) {
    CLock lock(m_mutex);
    HANDLE handle = openHandle();
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(handle, move, &position, origin))
        throwLastError();
    return position.QuadPart;
}

int64_t CDiskIOStream::getPosition() {
    return moveFilePointer(0, FILE_CURRENT);
}

int64_t CDiskIOStream::getSize() {
    CLock lock(m_mutex);
    HANDLE handle = openHandle();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size))
        throwLastError();
    return size.QuadPart;
}

bool CDiskIOStream::isClosed() {
    // Takes no lock, which is why m_handle is atomic: the answer does not wait for a long read on
    // another thread.
    return m_handle == INVALID_HANDLE_VALUE;
}

void CDiskIOStream::close() {
    CLock lock(m_mutex);
    HANDLE handle = m_handle.exchange(INVALID_HANDLE_VALUE);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
}

P<IURI> CDiskIOStream::getURI() {
    return m_uri;
}

// Makes a single read. With 4 bytes left and 10 asked, those 4 land in the buffer, the position
// moves to the end and CEndOfStreamError follows.
void CDiskIOStream::readFully(void* buffer, int32_t count) {
    if (read(buffer, count) != count)
        throw CEndOfStreamError();
}

int32_t CDiskIOStream::read(void* buffer, int32_t count) {
    requireCount(count, "kivo::win32::CDiskIOStream::read");
    CLock lock(m_mutex);
    HANDLE handle = openHandle();
    DWORD done = 0;
    if (!ReadFile(handle, buffer, static_cast<DWORD>(count), &done, nullptr))
        throwLastError();
    // May be less than count near the end of the file, and is 0 at the end.
    return static_cast<int32_t>(done);
}

int32_t CDiskIOStream::readBuffer(void* buffer, int32_t count) {
    return read(buffer, count);
}

void CDiskIOStream::skipFully(int32_t count) {
    seekRelative(count);
}

int32_t CDiskIOStream::skip(int32_t count) {
    // Held across the size, position and seek calls, which lock it again; this works only because
    // the mutex is re-entrant.
    CLock lock(m_mutex);
    int64_t size = getSize();
    int64_t position = getPosition();
    // The sum is 64-bit. With size 100, position 90 and count 25, 115 exceeds 100, so count
    // becomes 10.
    if (position + count > size)
        count = static_cast<int32_t>(size - position);
    seekRelative(count);
    return count;
}

int32_t CDiskIOStream::skipBytes(int32_t count) {
    return skip(count);
}

bool CDiskIOStream::isEndOfStream() {
    // A seek may have gone past the end, so equality alone would not do.
    return getPosition() >= getSize();
}

void CDiskIOStream::write(const void* data, int32_t count) {
    requireCount(count, "kivo::win32::CDiskIOStream::write");
    CLock lock(m_mutex);
    HANDLE handle = openHandle();
    DWORD done = 0;
    if (!diskWriteFunction()(handle, data, static_cast<DWORD>(count), &done, nullptr))
        throwLastError();
    if (done != static_cast<DWORD>(count))
        throw CStreamError(String("Not all bytes could be written to the stream (uri: '%URI%')."), m_uri);
}

int32_t CDiskIOStream::writeAndCount(const void* data, int32_t count) {
    // A short write throws, so returning means that the full count was written.
    write(data, count);
    return count;
}

void CDiskIOStream::flush() {
    CLock lock(m_mutex);
    if (!FlushFileBuffers(openHandle()))
        throwLastError();
}

P<IStreamMarker> CDiskIOStream::mark() {
    return make<CMarker>(getPosition());
}

void CDiskIOStream::reset(IStreamMarker* marker) {
    if (!marker)
        throw CInvalidArgError(String("marker"), String("kivo::win32::CDiskIOStream::reset"), this);
    seek(checkedCast<IMarker>(marker)->getPosition());
}

void CDiskIOStream::seek(int64_t position) {
    moveFilePointer(position, FILE_BEGIN);
}

// The offset is added to the size: -10 in a file of 100 bytes leads to position 90.
void CDiskIOStream::seekFromEnd(int64_t offset) {
    moveFilePointer(offset, FILE_END);
}

void CDiskIOStream::seekRelative(int64_t delta) {
    moveFilePointer(delta, FILE_CURRENT);
}

} // namespace win32
} // namespace kivo
