/*
 * Implements a property set as a list of key and PROPVARIANT pairs searched from the front.
 * Setters wrap their argument in a temporary variant and pass it to store, which keeps a deep
 * copy. Typed getters go through typed, which turns a missing key, a stored error or a wrong type
 * into the matching answer. The implemented interface calls, apart from Clear, first ask the call
 * script, so a scripted failure comes back before arguments are checked or entries touched.
 */
#include "kivo/win32/devices/CSimulatedValues.h"

#include <cstring>
#include <string>

namespace kivo {
namespace test {

namespace {

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

PROPVARIANT emptyVariant() {
    PROPVARIANT value;
    PropVariantInit(&value);
    return value;
}

} // namespace

// Passing counted as false keeps the object out of the live-object count, so a simulator's own
// property sets do not look like leaks.
CSimulatedValues::CSimulatedValues(std::shared_ptr<CCallScript> script, bool counted)
    : CSimulatedObject(counted), m_script(std::move(script)) {}

CSimulatedValues::~CSimulatedValues() {
    // Frees what the variants point to; destroying the vector alone would not.
    Clear();
}

void* CSimulatedValues::interfaceFor(REFIID interfaceId) {
    if (interfaceId == IID_IUnknown || interfaceId == IID_IPortableDeviceValues)
        return static_cast<IPortableDeviceValues*>(this);
    return nullptr;
}

HRESULT CSimulatedValues::enter(const wchar_t* method) {
    return m_script ? m_script->enter(std::wstring(L"IPortableDeviceValues::") + method) : S_OK;
}

// The pointer refers into m_values, so it goes stale once an entry is added or removed.
const PROPVARIANT* CSimulatedValues::find(REFPROPERTYKEY key) const {
    for (const auto& entry : m_values)
        if (IsEqualPropertyKey(entry.first, key))
            return &entry.second;
    return nullptr;
}

HRESULT CSimulatedValues::store(REFPROPERTYKEY key, const PROPVARIANT& value) {
    // The copy is made before the old entry is cleared. If it fails, the old value stays, and a
    // value that points into the old entry is still readable while it is being copied.
    PROPVARIANT copy = emptyVariant();
    HRESULT copied = PropVariantCopy(&copy, &value);
    if (FAILED(copied))
        return copied;
    for (auto& entry : m_values)
        if (IsEqualPropertyKey(entry.first, key)) {
            // Replacing keeps the entry's place, so its GetAt index does not change, and a key
            // occurs at most once.
            PropVariantClear(&entry.second);
            entry.second = copy;
            return S_OK;
        }
    // The list now owns the copy's memory, so the copy is not cleared here.
    m_values.emplace_back(key, copy);
    return S_OK;
}

HRESULT CSimulatedValues::typed(REFPROPERTYKEY key, VARTYPE type, const PROPVARIANT** entry) const {
    const PROPVARIANT* value = find(key);
    if (!value)
        return kNotFound;
    // A VT_ERROR entry stands for a property that could not be read, so asking for it as a string
    // returns the stored code, for example E_ACCESSDENIED. A stored success code becomes E_FAIL,
    // because returning it would tell the caller that a value was found.
    if (value->vt == VT_ERROR && type != VT_ERROR)
        return FAILED(value->scode) ? value->scode : E_FAIL;
    // There is no conversion between types: a VT_UI4 entry read as VT_UI8 is a mismatch.
    if (value->vt != type)
        return DISP_E_TYPEMISMATCH;
    *entry = value;
    return S_OK;
}

STDMETHODIMP CSimulatedValues::GetCount(DWORD* count) {
    HRESULT failure = enter(L"GetCount");
    if (FAILED(failure))
        return failure;
    if (!count)
        return E_POINTER;
    *count = static_cast<DWORD>(m_values.size());
    return S_OK;
}

STDMETHODIMP CSimulatedValues::GetAt(const DWORD index, PROPERTYKEY* key, PROPVARIANT* value) {
    HRESULT failure = enter(L"GetAt");
    if (FAILED(failure))
        return failure;
    if (index >= m_values.size())
        return E_INVALIDARG;
    // Either output may be null when the caller wants just the key or just the value. Indexes
    // follow the order in which keys were first stored.
    if (key)
        *key = m_values[index].first;
    if (value) {
        PropVariantInit(value);
        return PropVariantCopy(value, &m_values[index].second);
    }
    return S_OK;
}

STDMETHODIMP CSimulatedValues::SetValue(REFPROPERTYKEY key, const PROPVARIANT* value) {
    HRESULT failure = enter(L"SetValue");
    if (FAILED(failure))
        return failure;
    return value ? store(key, *value) : E_POINTER;
}

STDMETHODIMP CSimulatedValues::GetValue(REFPROPERTYKEY key, PROPVARIANT* value) {
    HRESULT failure = enter(L"GetValue");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    // Initialised before the lookup, so a missing key leaves an empty variant that the caller can
    // clear without harm.
    PropVariantInit(value);
    const PROPVARIANT* entry = find(key);
    // The raw entry is copied whatever its type, so a VT_ERROR entry comes back as a value with
    // S_OK, unlike in the typed getters.
    return entry ? PropVariantCopy(value, entry) : kNotFound;
}

STDMETHODIMP CSimulatedValues::SetStringValue(REFPROPERTYKEY key, LPCWSTR value) {
    HRESULT failure = enter(L"SetStringValue");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    PROPVARIANT text = emptyVariant();
    text.vt = VT_LPWSTR;
    // The variant borrows the caller's string. That works because store only reads it and makes
    // its own copy; calling PropVariantClear on text would free memory that belongs to the caller.
    text.pwszVal = const_cast<LPWSTR>(value);
    return store(key, text);
}

STDMETHODIMP CSimulatedValues::GetStringValue(REFPROPERTYKEY key, LPWSTR* value) {
    HRESULT failure = enter(L"GetStringValue");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    *value = nullptr;
    const PROPVARIANT* entry = nullptr;
    HRESULT found = typed(key, VT_LPWSTR, &entry);
    if (FAILED(found))
        return found;
    // The terminator is included: a three-letter string takes (3 + 1) * 2 = 8 bytes. The caller
    // frees the block with CoTaskMemFree.
    size_t bytes = (wcslen(entry->pwszVal) + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*value)
        return E_OUTOFMEMORY;
    memcpy(*value, entry->pwszVal, bytes);
    return S_OK;
}

// Generates a setter and getter pair for a type that fits inside the PROPVARIANT itself, so there
// is no memory to free. The name is pasted into the script call too, so SetFloatValue is scripted
// as IPortableDeviceValues::SetFloatValue. On failure the getter leaves the caller's output
// unchanged.
#define KIVO_SIMULATED_SCALAR(Name, Type, variantType, member)                      \
    STDMETHODIMP CSimulatedValues::Set##Name(REFPROPERTYKEY key, const Type value) { \
        HRESULT failure = enter(L"Set" #Name);                                   \
        if (FAILED(failure))                                                         \
            return failure;                                                          \
        PROPVARIANT scalar = emptyVariant();                                         \
        scalar.vt = variantType;                                                     \
        scalar.member = value;                                                       \
        return store(key, scalar);                                                   \
    }                                                                                \
    STDMETHODIMP CSimulatedValues::Get##Name(REFPROPERTYKEY key, Type* value) {      \
        HRESULT failure = enter(L"Get" #Name);                                   \
        if (FAILED(failure))                                                         \
            return failure;                                                          \
        if (!value)                                                                  \
            return E_POINTER;                                                        \
        const PROPVARIANT* entry = nullptr;                                          \
        HRESULT found = typed(key, variantType, &entry);                             \
        if (SUCCEEDED(found))                                                        \
            *value = entry->member;                                                  \
        return found;                                                                \
    }

// The variant type and the union member must belong together, since the getter checks the former
// and reads the latter. For ErrorValue the expected type is VT_ERROR, so typed hands back the
// entry and the stored code arrives as a value, not as the call's result.
KIVO_SIMULATED_SCALAR(UnsignedIntegerValue, ULONG, VT_UI4, ulVal)
KIVO_SIMULATED_SCALAR(SignedIntegerValue, LONG, VT_I4, lVal)
KIVO_SIMULATED_SCALAR(UnsignedLargeIntegerValue, ULONGLONG, VT_UI8, uhVal.QuadPart)
KIVO_SIMULATED_SCALAR(SignedLargeIntegerValue, LONGLONG, VT_I8, hVal.QuadPart)
KIVO_SIMULATED_SCALAR(FloatValue, FLOAT, VT_R4, fltVal)
KIVO_SIMULATED_SCALAR(ErrorValue, HRESULT, VT_ERROR, scode)

#undef KIVO_SIMULATED_SCALAR

STDMETHODIMP CSimulatedValues::SetKeyValue(REFPROPERTYKEY, REFPROPERTYKEY) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::GetKeyValue(REFPROPERTYKEY, PROPERTYKEY*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::SetBoolValue(REFPROPERTYKEY key, const WINBOOL value) {
    HRESULT failure = enter(L"SetBoolValue");
    if (FAILED(failure))
        return failure;
    PROPVARIANT flag = emptyVariant();
    flag.vt = VT_BOOL;
    // Any non-zero input is stored as VARIANT_TRUE, which is -1; the getter turns it back into 1.
    flag.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return store(key, flag);
}

STDMETHODIMP CSimulatedValues::GetBoolValue(REFPROPERTYKEY key, WINBOOL* value) {
    HRESULT failure = enter(L"GetBoolValue");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    const PROPVARIANT* entry = nullptr;
    HRESULT found = typed(key, VT_BOOL, &entry);
    if (SUCCEEDED(found))
        *value = entry->boolVal != VARIANT_FALSE;
    return found;
}

STDMETHODIMP CSimulatedValues::SetIUnknownValue(REFPROPERTYKEY key, IUnknown* value) {
    HRESULT failure = enter(L"SetIUnknownValue");
    if (FAILED(failure))
        return failure;
    PROPVARIANT object = emptyVariant();
    object.vt = VT_UNKNOWN;
    // Borrowed here; PropVariantCopy inside store takes the reference that the entry keeps. The
    // temporary is therefore not cleared.
    object.punkVal = value;
    return store(key, object);
}

STDMETHODIMP CSimulatedValues::GetIUnknownValue(REFPROPERTYKEY key, IUnknown** value) {
    HRESULT failure = enter(L"GetIUnknownValue");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    *value = nullptr;
    const PROPVARIANT* entry = nullptr;
    HRESULT found = typed(key, VT_UNKNOWN, &entry);
    // A stored null object gives S_OK with a null output. Otherwise the caller receives its own
    // reference and must release it.
    if (SUCCEEDED(found) && entry->punkVal) {
        *value = entry->punkVal;
        entry->punkVal->AddRef();
    }
    return found;
}

STDMETHODIMP CSimulatedValues::SetGuidValue(REFPROPERTYKEY key, REFGUID value) {
    HRESULT failure = enter(L"SetGuidValue");
    if (FAILED(failure))
        return failure;
    // puuid needs a pointer to non-const data, so the GUID goes through a local. It may die on
    // return because store copies the GUID it points to.
    GUID copy = value;
    PROPVARIANT guid = emptyVariant();
    guid.vt = VT_CLSID;
    guid.puuid = &copy;
    return store(key, guid);
}

STDMETHODIMP CSimulatedValues::GetGuidValue(REFPROPERTYKEY key, GUID* value) {
    HRESULT failure = enter(L"GetGuidValue");
    if (FAILED(failure))
        return failure;
    if (!value)
        return E_POINTER;
    const PROPVARIANT* entry = nullptr;
    HRESULT found = typed(key, VT_CLSID, &entry);
    if (SUCCEEDED(found))
        *value = *entry->puuid;
    return found;
}

STDMETHODIMP CSimulatedValues::SetBufferValue(REFPROPERTYKEY key, BYTE* value, DWORD size) {
    HRESULT failure = enter(L"SetBufferValue");
    if (FAILED(failure))
        return failure;
    // A null pointer is accepted only together with size 0, which stores an empty buffer.
    if (!value && size)
        return E_POINTER;
    PROPVARIANT buffer = emptyVariant();
    buffer.vt = VT_VECTOR | VT_UI1;
    buffer.caub.cElems = size;
    buffer.caub.pElems = value;
    return store(key, buffer);
}

STDMETHODIMP CSimulatedValues::GetBufferValue(REFPROPERTYKEY key, BYTE** value, DWORD* size) {
    HRESULT failure = enter(L"GetBufferValue");
    if (FAILED(failure))
        return failure;
    if (!value || !size)
        return E_POINTER;
    *value = nullptr;
    *size = 0;
    const PROPVARIANT* entry = nullptr;
    HRESULT found = typed(key, VT_VECTOR | VT_UI1, &entry);
    if (FAILED(found))
        return found;
    *value = static_cast<BYTE*>(CoTaskMemAlloc(entry->caub.cElems ? entry->caub.cElems : 1));
    if (!*value)
        return E_OUTOFMEMORY;
    memcpy(*value, entry->caub.pElems, entry->caub.cElems);
    *size = entry->caub.cElems;
    return S_OK;
}

// Nested property sets and collections cannot be stored as entries. These calls answer E_NOTIMPL
// without asking the script and leave output pointers untouched.
STDMETHODIMP CSimulatedValues::SetIPortableDeviceValuesValue(REFPROPERTYKEY, IPortableDeviceValues*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::GetIPortableDeviceValuesValue(REFPROPERTYKEY, IPortableDeviceValues**) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::SetIPortableDevicePropVariantCollectionValue(REFPROPERTYKEY,
                                                                            IPortableDevicePropVariantCollection*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::GetIPortableDevicePropVariantCollectionValue(REFPROPERTYKEY,
                                                                            IPortableDevicePropVariantCollection**) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::SetIPortableDeviceKeyCollectionValue(REFPROPERTYKEY, IPortableDeviceKeyCollection*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::GetIPortableDeviceKeyCollectionValue(REFPROPERTYKEY, IPortableDeviceKeyCollection**) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::SetIPortableDeviceValuesCollectionValue(REFPROPERTYKEY,
                                                                       IPortableDeviceValuesCollection*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::GetIPortableDeviceValuesCollectionValue(REFPROPERTYKEY,
                                                                       IPortableDeviceValuesCollection**) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::RemoveValue(REFPROPERTYKEY key) {
    HRESULT failure = enter(L"RemoveValue");
    if (FAILED(failure))
        return failure;
    for (auto entry = m_values.begin(); entry != m_values.end(); ++entry)
        if (IsEqualPropertyKey(entry->first, key)) {
            PropVariantClear(&entry->second);
            m_values.erase(entry);
            // The loop has to end here, because erase invalidates the iterator.
            return S_OK;
        }
    return kNotFound;
}

STDMETHODIMP CSimulatedValues::CopyValuesFromPropertyStore(IPropertyStore*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::CopyValuesToPropertyStore(IPropertyStore*) {
    return E_NOTIMPL;
}

STDMETHODIMP CSimulatedValues::Clear() {
    // Also run by the destructor. It does not consult the script, so a scripted failure cannot
    // keep the memory from being freed.
    for (auto& entry : m_values)
        PropVariantClear(&entry.second);
    m_values.clear();
    return S_OK;
}

} // namespace test
} // namespace kivo
