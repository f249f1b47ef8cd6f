#include "kivo/win32/CGlobalMutexImpl.h"

#include "kivo/CException.h"

namespace kivo {
namespace win32 {

namespace {

// An abandoned wait hands the mutex over to the caller; release that
// ownership and wait once more, so one lock needs exactly one unlock.
DWORD waitTakingOverAbandoned(HANDLE handle, DWORD milliseconds) {
    DWORD result = WaitForSingleObject(handle, milliseconds);
    if (result == WAIT_ABANDONED) {
        ReleaseMutex(handle);
        result = WaitForSingleObject(handle, milliseconds);
    }
    return result;
}

} // namespace

CGlobalMutexImpl::CGlobalMutexImpl(const String& name) : m_handle(nullptr), m_name(name) {
    String wide = String::toWChar(name);
    m_handle = CreateMutexW(nullptr, FALSE, static_cast<const wchar_t*>(wide->getData()));
    if (!m_handle)
        throw CException(String("Error createing global mutex ") + name, String(nullptr));
}

CGlobalMutexImpl::~CGlobalMutexImpl() {
    CloseHandle(m_handle);
}

void CGlobalMutexImpl::lock() {
    if (waitTakingOverAbandoned(m_handle, INFINITE) != WAIT_OBJECT_0)
        throw CException(String("Error locking global mutex ") + m_name, String(nullptr));
}

void CGlobalMutexImpl::unlock() {
    ReleaseMutex(m_handle);
}

bool CGlobalMutexImpl::tryLock(uint32_t timeoutMs) {
    return waitTakingOverAbandoned(m_handle, timeoutMs) == WAIT_OBJECT_0;
}

} // namespace win32
} // namespace kivo
