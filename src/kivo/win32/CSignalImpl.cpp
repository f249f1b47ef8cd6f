/*
 * Wraps one event handle, created unset by the constructor and closed by the destructor; poll() is
 * a wait() of zero milliseconds. Since the event is manual-reset, a successful wait leaves it set
 * until reset() is called.
 */
#include "kivo/win32/CSignalImpl.h"

#include "kivo/String.h"
#include "kivo/win32/Win32Error.h"

namespace kivo {
namespace win32 {

CSignalImpl::CSignalImpl() {
    m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_event)
        throwWin32Error(GetLastError(), String("Error creating event (%ERRORDESC%)."), nullptr);
}

CSignalImpl::~CSignalImpl() {
    CloseHandle(m_event);
}

void CSignalImpl::set() {
    SetEvent(m_event);
}

void CSignalImpl::reset() {
    ResetEvent(m_event);
}

bool CSignalImpl::poll() {
    return wait(0);
}

bool CSignalImpl::wait(int64_t timeoutMs) {
    // An abandoned wait or a failure counts as not set.
    DWORD milliseconds = static_cast<DWORD>(static_cast<uint64_t>(timeoutMs) & 0xFFFFFFFFu);
    return WaitForSingleObject(m_event, milliseconds) == WAIT_OBJECT_0;
}

} // namespace win32
} // namespace kivo
