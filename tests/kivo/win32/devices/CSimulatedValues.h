// IPortableDeviceValues of the simulated Portable Devices service: the
// property set that clients fill (client information, new objects) and that
// GetValues returns. Missing keys answer HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
// a typed getter on a VT_ERROR entry answers the stored error.
#pragma once

#include "kivo/win32/devices/CCallScript.h"
#include "kivo/win32/devices/CSimulatedObject.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <memory>
#include <utility>
#include <vector>

namespace kivo {
namespace test {

// A small ordered map from property key to owned PROPVARIANT. Values are copied in and out, so
// callers and the set never share strings or buffers; interface pointers are shared by reference
// count. There is no lock, so use from several threads needs care outside the class.
class CSimulatedValues : public IPortableDeviceValues, public CSimulatedObject {
public:
    // A null script lets every call through. The new object carries one reference for its creator.
    explicit CSimulatedValues(std::shared_ptr<CCallScript> script = nullptr, bool counted = true);
    ~CSimulatedValues() override;

    KIVO_SIMULATED_IUNKNOWN

    STDMETHOD(GetCount)(DWORD* count) override;
    // Both key and value may be null.
    STDMETHOD(GetAt)(const DWORD index, PROPERTYKEY* key, PROPVARIANT* value) override;
    STDMETHOD(SetValue)(REFPROPERTYKEY key, const PROPVARIANT* value) override;
    // Returns the entry as it is stored, with no type check; the caller clears it with
    // PropVariantClear.
    STDMETHOD(GetValue)(REFPROPERTYKEY key, PROPVARIANT* value) override;
    STDMETHOD(SetStringValue)(REFPROPERTYKEY key, LPCWSTR value) override;
    // The string is allocated with CoTaskMemAlloc and belongs to the caller.
    STDMETHOD(GetStringValue)(REFPROPERTYKEY key, LPWSTR* value) override;
    STDMETHOD(SetUnsignedIntegerValue)(REFPROPERTYKEY key, const ULONG value) override;
    STDMETHOD(GetUnsignedIntegerValue)(REFPROPERTYKEY key, ULONG* value) override;
    STDMETHOD(SetSignedIntegerValue)(REFPROPERTYKEY key, const LONG value) override;
    STDMETHOD(GetSignedIntegerValue)(REFPROPERTYKEY key, LONG* value) override;
    STDMETHOD(SetUnsignedLargeIntegerValue)(REFPROPERTYKEY key, const ULONGLONG value) override;
    STDMETHOD(GetUnsignedLargeIntegerValue)(REFPROPERTYKEY key, ULONGLONG* value) override;
    STDMETHOD(SetSignedLargeIntegerValue)(REFPROPERTYKEY key, const LONGLONG value) override;
    STDMETHOD(GetSignedLargeIntegerValue)(REFPROPERTYKEY key, LONGLONG* value) override;
    STDMETHOD(SetFloatValue)(REFPROPERTYKEY key, const FLOAT value) override;
    STDMETHOD(GetFloatValue)(REFPROPERTYKEY key, FLOAT* value) override;
    // Makes typed getters for other types fail with this code, which is how an unreadable property
    // is set up.
    STDMETHOD(SetErrorValue)(REFPROPERTYKEY key, const HRESULT value) override;
    STDMETHOD(GetErrorValue)(REFPROPERTYKEY key, HRESULT* value) override;
    STDMETHOD(SetKeyValue)(REFPROPERTYKEY key, REFPROPERTYKEY value) override;
    STDMETHOD(GetKeyValue)(REFPROPERTYKEY key, PROPERTYKEY* value) override;
    STDMETHOD(SetBoolValue)(REFPROPERTYKEY key, const WINBOOL value) override;
    STDMETHOD(GetBoolValue)(REFPROPERTYKEY key, WINBOOL* value) override;
    STDMETHOD(SetIUnknownValue)(REFPROPERTYKEY key, IUnknown* value) override;
    // Adds a reference for the caller unless the stored pointer is null.
    STDMETHOD(GetIUnknownValue)(REFPROPERTYKEY key, IUnknown** value) override;
    STDMETHOD(SetGuidValue)(REFPROPERTYKEY key, REFGUID value) override;
    STDMETHOD(GetGuidValue)(REFPROPERTYKEY key, GUID* value) override;
    // The bytes are copied during the call, so the caller may reuse its buffer afterwards.
    STDMETHOD(SetBufferValue)(REFPROPERTYKEY key, BYTE* value, DWORD size) override;
    // Both outputs are required and are reset to null and 0 before the lookup. The block is freed
    // with CoTaskMemFree.
    STDMETHOD(GetBufferValue)(REFPROPERTYKEY key, BYTE** value, DWORD* size) override;
    STDMETHOD(SetIPortableDeviceValuesValue)(REFPROPERTYKEY key, IPortableDeviceValues* value) override;
    STDMETHOD(GetIPortableDeviceValuesValue)(REFPROPERTYKEY key, IPortableDeviceValues** value) override;
    STDMETHOD(SetIPortableDevicePropVariantCollectionValue)(REFPROPERTYKEY key,
                                                            IPortableDevicePropVariantCollection* value) override;
    STDMETHOD(GetIPortableDevicePropVariantCollectionValue)(REFPROPERTYKEY key,
                                                            IPortableDevicePropVariantCollection** value) override;
    STDMETHOD(SetIPortableDeviceKeyCollectionValue)(REFPROPERTYKEY key, IPortableDeviceKeyCollection* value) override;
    STDMETHOD(GetIPortableDeviceKeyCollectionValue)(REFPROPERTYKEY key, IPortableDeviceKeyCollection** value) override;
    STDMETHOD(SetIPortableDeviceValuesCollectionValue)(REFPROPERTYKEY key,
                                                       IPortableDeviceValuesCollection* value) override;
    STDMETHOD(GetIPortableDeviceValuesCollectionValue)(REFPROPERTYKEY key,
                                                       IPortableDeviceValuesCollection** value) override;
    // Indexes of later entries drop by one, so a loop that removes by index must allow for it.
    STDMETHOD(RemoveValue)(REFPROPERTYKEY key) override;
    STDMETHOD(CopyValuesFromPropertyStore)(IPropertyStore* store) override;
    STDMETHOD(CopyValuesToPropertyStore)(IPropertyStore* store) override;
    // Leaves an empty set that can be filled again.
    STDMETHOD(Clear)() override;

    // The entry of key, or null; for the simulators' own bookkeeping.
    const PROPVARIANT* find(REFPROPERTYKEY key) const;

protected:
    // Answers for IUnknown and IPortableDeviceValues; QueryInterface adds the reference.
    void* interfaceFor(REFIID interfaceId) override;

private:
    // Asks the script for the answer to the named call; a failure makes the call return before it
    // does any work.
    HRESULT enter(const wchar_t* method);
    // Stores a copy of value; the caller keeps its own.
    HRESULT store(REFPROPERTYKEY key, const PROPVARIANT& value);
    // The entry of key with its type checked: S_OK, or the answer for it.
    HRESULT typed(REFPROPERTYKEY key, VARTYPE type, const PROPVARIANT** entry) const;

    // May be shared with other objects, so that one script sees the calls of them all.
    std::shared_ptr<CCallScript> m_script;
    // Keys are unique and stay in insertion order, which GetAt exposes. The second member owns
    // memory and must be cleared before it is erased or overwritten.
    std::vector<std::pair<PROPERTYKEY, PROPVARIANT>> m_values;
};

} // namespace test
} // namespace kivo
