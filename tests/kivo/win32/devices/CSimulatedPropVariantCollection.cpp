/*
 * Stores deep copies of PROPVARIANTs behind the COM collection interface. Values are copied on the
 * way in and again on the way out, so neither side shares memory with the other. Counting, reading
 * and adding can be failed by the call script; the remaining methods do not consult it.
 */
#include "kivo/win32/devices/CSimulatedPropVariantCollection.h"

#include <string>

namespace kivo {
namespace test {

CSimulatedPropVariantCollection::CSimulatedPropVariantCollection(std::shared_ptr<CCallScript> script)
    : m_script(std::move(script)) {}

CSimulatedPropVariantCollection::~CSimulatedPropVariantCollection() {
    // The vector frees just the PROPVARIANT structs; strings and other memory they point to need
    // PropVariantClear.
    Clear();
}

void* CSimulatedPropVariantCollection::interfaceFor(REFIID interfaceId) {
    if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDevicePropVariantCollection)
        return static_cast<IPortableDevicePropVariantCollection*>(this);
    return nullptr;
}

HRESULT CSimulatedPropVariantCollection::enter(const wchar_t* method) {
    return m_script ? m_script->enter(std::wstring(L"IPortableDevicePropVariantCollection::") + method) : S_OK;
}

STDMETHODIMP CSimulatedPropVariantCollection::GetCount(DWORD* count) {
    HRESULT failure = enter(L"GetCount");
    if (FAILED(failure))
        return failure;
    if (!count)
        return E_POINTER;
    *count = static_cast<DWORD>(m_values.size());
    return S_OK;
}

STDMETHODIMP CSimulatedPropVariantCollection::GetAt(const DWORD index, PROPVARIANT* value) {
    HRESULT failure = enter(L"GetAt");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    if (index >= m_values.size())
        return E_INVALIDARG;
    // The caller's variant is initialised, not cleared, so a value it still held would leak. The
    // caller clears the result.
    PropVariantInit(value);
    return PropVariantCopy(value, &m_values[index]);
}

STDMETHODIMP CSimulatedPropVariantCollection::Add(const PROPVARIANT* value) {
    HRESULT failure = enter(L"Add");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    PROPVARIANT copy;
    PropVariantInit(&copy);
    HRESULT copied = PropVariantCopy(&copy, value);
    // On success the vector takes over the copy, so it must not be cleared here.
    if (SUCCEEDED(copied))
        m_values.push_back(copy);
    return copied;
}

STDMETHODIMP CSimulatedPropVariantCollection::GetType(VARTYPE* type) {
    if (!type)
        return E_POINTER;
    *type = m_values.empty() ? VT_EMPTY : m_values.front().vt;
    return S_OK;
}

STDMETHODIMP CSimulatedPropVariantCollection::ChangeType(const VARTYPE) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedPropVariantCollection::Clear() {
    for (PROPVARIANT& value : m_values)
        PropVariantClear(&value);
    m_values.clear();
    return S_OK;
}

STDMETHODIMP CSimulatedPropVariantCollection::RemoveAt(const DWORD index) {
    if (index >= m_values.size())
        return E_INVALIDARG;
    // The value is cleared before the erase, which would otherwise drop the last pointer to its
    // memory.
    PropVariantClear(&m_values[index]);
    m_values.erase(m_values.begin() + index);
    return S_OK;
}

} // namespace test
} // namespace kivo
