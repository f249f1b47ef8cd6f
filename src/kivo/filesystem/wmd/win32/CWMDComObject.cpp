/*
 * Counts references with interlocked operations and destroys the object when the last one goes;
 * the IUnknown methods pass through the virtual counting methods, so an override there also serves
 * COM callers.
 */
#include "kivo/filesystem/wmd/win32/CWMDComObject.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

CWMDComObject::CWMDComObject(const char* name) : m_count(1), m_name(name) {}

CWMDComObject::~CWMDComObject() = default;

HRESULT CWMDComObject::QueryInterface(REFIID interfaceId, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (interfaceId != IID_IUnknown)
        return E_NOINTERFACE;
    *object = static_cast<IUnknown*>(this);
    addReference();
    return S_OK;
}

ULONG CWMDComObject::AddRef() {
    return addReference();
}

ULONG CWMDComObject::Release() {
    return releaseReference();
}

ULONG CWMDComObject::addReference() {
    return static_cast<ULONG>(InterlockedIncrement(&m_count));
}

ULONG CWMDComObject::releaseReference() {
    // Decide on the returned value, not on m_count: another thread may change the field, or
    // destroy the object, right after the decrement.
    LONG count = InterlockedDecrement(&m_count);
    if (count != 0)
        return static_cast<ULONG>(count);
    m_count = -1000000;
    destroy();
    return 0;
}

void CWMDComObject::destroy() {
    delete this;
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
