/*
 * Keeps one TLS index from construction to destruction; set() and get() reach the calling thread's
 * own value under it. A failed TlsAlloc leaves nothing to free.
 */
#include "kivo/win32/CSimpleThreadLocalStorage.h"

#include "kivo/win32/OsUtilities.h"

#include <windows.h>

namespace kivo {
namespace win32 {

CSimpleThreadLocalStorage::CSimpleThreadLocalStorage() : m_index(TlsAlloc()) {}

CSimpleThreadLocalStorage::~CSimpleThreadLocalStorage() {
    if (m_index != TLS_OUT_OF_INDEXES)
        TlsFree(m_index);
}

void CSimpleThreadLocalStorage::set(void* pointer) {
    TlsSetValue(m_index, pointer);
}

void* CSimpleThreadLocalStorage::get() {
    return getThreadSlotValue(m_index);
}

} // namespace win32
} // namespace kivo
