// IPortableDeviceKeyCollection of the simulated Portable Devices service.
#pragma once

#include "kivo/win32/devices/CCallScript.h"
#include "kivo/win32/devices/CSimulatedObject.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <memory>
#include <vector>

namespace kivo {
namespace test {

// Holds keys in the order they were added. A new object starts with one reference, which belongs
// to its creator.
class CSimulatedKeyCollection : public IPortableDeviceKeyCollection, public CSimulatedObject {
public:
    explicit CSimulatedKeyCollection(std::shared_ptr<CCallScript> script = nullptr);

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetCount)(DWORD* count) override;
    STDMETHOD(GetAt)(const DWORD index, PROPERTYKEY* key) override;
    STDMETHOD(Add)(REFPROPERTYKEY key) override;
    STDMETHOD(Clear)() override;
    STDMETHOD(RemoveAt)(const DWORD index) override;

protected:
    void* interfaceFor(REFIID interfaceId) override;

private:
    HRESULT enter(const wchar_t* method);

    // Null means that no call is scripted.
    std::shared_ptr<CCallScript> m_script;
    // Keys are plain values, so erasing them needs no cleanup, unlike the PROPVARIANT collections.
    std::vector<PROPERTYKEY> m_keys;
};

} // namespace test
} // namespace kivo
