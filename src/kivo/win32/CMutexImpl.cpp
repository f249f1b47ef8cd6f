/*
 * Forwards to a critical section, which its owning thread may enter again and must then leave as
 * many times.
 */
#include "kivo/win32/CMutexImpl.h"

namespace kivo {
namespace win32 {

CMutexImpl::CMutexImpl() {
    InitializeCriticalSection(&m_section);
}

CMutexImpl::~CMutexImpl() {
    DeleteCriticalSection(&m_section);
}

void CMutexImpl::lock() {
    EnterCriticalSection(&m_section);
}

void CMutexImpl::unlock() {
    LeaveCriticalSection(&m_section);
}

bool CMutexImpl::tryLock(uint32_t) {
    return TryEnterCriticalSection(&m_section) != FALSE;
}

} // namespace win32
} // namespace kivo
