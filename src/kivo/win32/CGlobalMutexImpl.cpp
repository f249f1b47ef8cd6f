#include "kivo/win32/CGlobalMutexImpl.h"

#include "kivo/CException.h"

namespace kivo {
namespace win32 {

namespace {

// No type title: the base class keeps it null.
[[noreturn]] void throwMutexError(const char* what, const String& name) {
    throw CException(String(what) + name, String(nullptr));
}

} // namespace

CGlobalMutexImpl::CGlobalMutexImpl(const String& name) : m_handle(nullptr), m_name(name) {
    String wide = String::toWChar(name);
    m_handle = CreateMutexW(nullptr, FALSE, static_cast<const wchar_t*>(wide->getData()));
    if (!m_handle)
        throwMutexError("Error createing global mutex ", m_name);
}

CGlobalMutexImpl::~CGlobalMutexImpl() {
    if (m_handle)
        CloseHandle(m_handle);
}

void CGlobalMutexImpl::lock() {
    DWORD result = WaitForSingleObject(m_handle, INFINITE);
    if (result == WAIT_ABANDONED) {
        // The wait made us the owner of the abandoned mutex: give it back and
        // take it again in the ordinary way.
        ReleaseMutex(m_handle);
        result = WaitForSingleObject(m_handle, INFINITE);
    }
    if (result != WAIT_OBJECT_0)
        throwMutexError("Error locking global mutex ", m_name);
}

void CGlobalMutexImpl::unlock() {
    ReleaseMutex(m_handle);
}

bool CGlobalMutexImpl::tryLock(uint32_t timeoutMs) {
    DWORD result = WaitForSingleObject(m_handle, timeoutMs);
    if (result == WAIT_ABANDONED) {
        ReleaseMutex(m_handle);
        result = WaitForSingleObject(m_handle, timeoutMs);
    }
    return result == WAIT_OBJECT_0;
}

} // namespace win32
} // namespace kivo
