/*
 * Keeps property keys in a growing array behind the COM collection interface. Counting, reading
 * and adding first pass through the call script, which can answer with a failure instead; clearing
 * and removing act at once.
 */
#include "kivo/win32/devices/CSimulatedKeyCollection.h"

#include <string>

namespace kivo {
namespace test {

CSimulatedKeyCollection::CSimulatedKeyCollection(std::shared_ptr<CCallScript> script) : m_script(std::move(script)) {}

void* CSimulatedKeyCollection::interfaceFor(REFIID interfaceId) {
    if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDeviceKeyCollection)
        return static_cast<IPortableDeviceKeyCollection*>(this);
    return nullptr;
}

// Without a script every call goes ahead. Method names are prefixed with the interface, so Add is
// scripted as IPortableDeviceKeyCollection::Add.
HRESULT CSimulatedKeyCollection::enter(const wchar_t* method) {
    return m_script ? m_script->enter(std::wstring(L"IPortableDeviceKeyCollection::") + method) : S_OK;
}

STDMETHODIMP CSimulatedKeyCollection::GetCount(DWORD* count) {
    HRESULT failure = enter(L"GetCount");
    if (FAILED(failure))
        return failure;
    if (!count)
        return E_POINTER;
    *count = static_cast<DWORD>(m_keys.size());
    return S_OK;
}

STDMETHODIMP CSimulatedKeyCollection::GetAt(const DWORD index, PROPERTYKEY* key) {
    HRESULT failure = enter(L"GetAt");
    if (FAILED(failure))
        return failure;
    if (!key)
        return E_POINTER;
    if (index >= m_keys.size())
        return E_INVALIDARG;
    *key = m_keys[index];
    return S_OK;
}

STDMETHODIMP CSimulatedKeyCollection::Add(REFPROPERTYKEY key) {
    HRESULT failure = enter(L"Add");
    if (FAILED(failure))
        return failure;
    // Duplicates are kept as separate entries.
    m_keys.push_back(key);
    return S_OK;
}

STDMETHODIMP CSimulatedKeyCollection::Clear() {
    m_keys.clear();
    return S_OK;
}

STDMETHODIMP CSimulatedKeyCollection::RemoveAt(const DWORD index) {
    if (index >= m_keys.size())
        return E_INVALIDARG;
    // Later keys move down one place: removing index 0 of three leaves the old index 1 at 0.
    m_keys.erase(m_keys.begin() + index);
    return S_OK;
}

} // namespace test
} // namespace kivo
