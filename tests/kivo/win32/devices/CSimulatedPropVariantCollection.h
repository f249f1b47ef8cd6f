// IPortableDevicePropVariantCollection of the simulated Portable Devices
// service: the object ids handed to IPortableDeviceContent::Delete.
#pragma once

#include "kivo/win32/devices/CCallScript.h"
#include "kivo/win32/devices/CSimulatedObject.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <memory>
#include <vector>

namespace kivo {
namespace test {

// Owns the values it holds: whatever Add copied is freed by Clear, RemoveAt or the destructor.
class CSimulatedPropVariantCollection : public IPortableDevicePropVariantCollection, public CSimulatedObject {
public:
    explicit CSimulatedPropVariantCollection(std::shared_ptr<CCallScript> script = nullptr);
    ~CSimulatedPropVariantCollection() override;

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetCount)(DWORD* count) override;
    // Hands out a copy that the caller frees with PropVariantClear.
    STDMETHOD(GetAt)(const DWORD index, PROPVARIANT* value) override;
    STDMETHOD(Add)(const PROPVARIANT* value) override;
    // Answers VT_EMPTY for an empty collection.
    STDMETHOD(GetType)(VARTYPE* type) override;
    STDMETHOD(ChangeType)(const VARTYPE type) override;
    STDMETHOD(Clear)() override;
    STDMETHOD(RemoveAt)(const DWORD index) override;

protected:
    void* interfaceFor(REFIID interfaceId) override;

private:
    HRESULT enter(const wchar_t* method);

    std::shared_ptr<CCallScript> m_script;
    // Each element owns its memory. Any new code that drops or overwrites an element must call
    // PropVariantClear on it first.
    std::vector<PROPVARIANT> m_values;
};

} // namespace test
} // namespace kivo
