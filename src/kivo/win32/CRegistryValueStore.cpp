#include "kivo/win32/CRegistryValueStore.h"

#include "kivo/CMethodNotImplementedError.h"

#include "kivo/CArray.h"
#include "kivo/CEmptyEnum.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/IArray.h"
#include "kivo/ValueStoreMode.h"
#include "kivo/win32/Win32Error.h"

#include <algorithm>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

// A terminated UTF-16 copy kept alive beside its pointer; the null string
// gives a null pointer, which the registry reads as the default value.
class WideName {
public:
    explicit WideName(const String& text) : m_text(String::toWChar(text)) {}
    const wchar_t* get() const { return static_cast<const wchar_t*>(m_text->getData()); }

private:
    String m_text;
};

[[noreturn]] void raise(LONG code) {
    throwWin32Error(static_cast<uint32_t>(code), String(nullptr));
}

} // namespace

CRegistryValueStore::CRegistryValueStore(HKEY base, const String& path, uint32_t mode) : m_mode(mode) {
    uint32_t access = (mode & ValueStoreMode::kRead) ? KEY_READ : 0;
    if (mode & ValueStoreMode::kWrite) {
        access |= KEY_WRITE;
        m_key = createKey(base, path, access);
        return;
    }
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(base, WideName(path).get(), 0, access, &key);
    if (result == ERROR_FILE_NOT_FOUND)
        return;
    if (result != ERROR_SUCCESS)
        raise(result);
    m_key = key;
}

CRegistryValueStore::~CRegistryValueStore() {
    if (m_key)
        RegCloseKey(m_key);
}

HKEY CRegistryValueStore::createKey(HKEY base, const String& path, uint32_t access) {
    WideName widePath(path);
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(base, widePath.get(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                  &key, nullptr);
    if (result == ERROR_FILE_NOT_FOUND) {
        StringPosition separator = path->lastIndexOf(static_cast<uint32_t>('\\'));
        if (!separator.isEnd()) {
            RegCloseKey(createKey(base, path->subString(StringPosition{0, 0}, separator), access));
            result = RegCreateKeyExW(base, widePath.get(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                     &key, nullptr);
        }
    }
    if (result != ERROR_SUCCESS)
        raise(result);
    return key;
}

P<IMemoryBlock> CRegistryValueStore::readVariableSize(const String& name, uint32_t type) {
    if (!hasKey())
        return nullptr;
    WideName wideName(name);
    DWORD storedType = 0;
    DWORD byteCount = 0;
    LONG result = RegQueryValueExW(m_key, wideName.get(), nullptr, &storedType, nullptr, &byteCount);
    if (result == ERROR_FILE_NOT_FOUND)
        return nullptr;
    if (result != ERROR_SUCCESS)
        raise(result);
    if (storedType != type)
        return nullptr;
    P<CMemoryBlock> block = CMemoryBlock::create(static_cast<int32_t>(byteCount));
    result = RegQueryValueExW(m_key, wideName.get(), nullptr, &storedType, block->getData(), &byteCount);
    if (result == ERROR_FILE_NOT_FOUND)
        return nullptr;
    if (result != ERROR_SUCCESS)
        raise(result);
    // The value may have changed between the two queries.
    if (storedType != type)
        return nullptr;
    block->setSize(static_cast<int32_t>(byteCount));
    return block;
}

bool CRegistryValueStore::readFixedSize(const String& name, uint32_t type, void* buffer, uint32_t size) {
    if (!hasKey())
        return false;
    DWORD storedType = 0;
    DWORD byteCount = size;
    LONG result = RegQueryValueExW(m_key, WideName(name).get(), nullptr, &storedType,
                                   static_cast<BYTE*>(buffer), &byteCount);
    if (result == ERROR_FILE_NOT_FOUND)
        return false;
    if (result != ERROR_SUCCESS)
        raise(result);
    return storedType == type && byteCount == size;
}

String CRegistryValueStore::loadString(const String& name, const String& defaultValue, bool* found) {
    P<IMemoryBlock> block = readVariableSize(name, REG_SZ);
    int32_t units = block ? block->getSize() / 2 : 0;
    if (found)
        *found = units > 0;
    if (units == 0)
        return defaultValue;
    const wchar_t* text = reinterpret_cast<const wchar_t*>(block->getData());
    // Other programs may store the text without its NUL; then every unit is text.
    if (text[units - 1] == L'\0')
        --units;
    return String::fromWChar(text, units);
}

int32_t CRegistryValueStore::loadInt(const String& name, int32_t defaultValue, bool* found) {
    DWORD value = 0;
    bool isThere = readFixedSize(name, REG_DWORD, &value, sizeof(value));
    if (found)
        *found = isThere;
    return isThere ? static_cast<int32_t>(value) : defaultValue;
}

P<IValueStore> CRegistryValueStore::openSubValueStore(const String& name, uint32_t mode) {
    if (!hasKey())
        return nullptr;
    P<CRegistryValueStore> store = make<CRegistryValueStore>(m_key, name, mode);
    if (!store->hasKey())
        return nullptr;
    return store;
}

bool CRegistryValueStore::hasValue(const String& name) {
    if (!hasKey())
        return false;
    return RegQueryValueExW(m_key, WideName(name).get(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

P<IConstEnum> CRegistryValueStore::getSubValueStoreNames() {
    if (!hasKey())
        return CEmptyEnum::create();
    DWORD longest = 0;
    LONG result = RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS)
        raise(result);
    // Room to spare for names that grow while the walk runs.
    DWORD capacity = std::max<DWORD>(2 * longest, 2048);
    std::vector<wchar_t> buffer(capacity + 2);
    P<IArray> names = createArray();
    for (DWORD index = 0;; ++index) {
        DWORD length = capacity;
        if (RegEnumKeyExW(m_key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names->add(String::fromWChar(buffer.data(), static_cast<int>(length)).get());
    }
    return enumerateArray(names);
}

namespace {
[[noreturn]] void notYet(const char* method, const IBase* store) {
    throw CMethodNotImplementedError(String(method), store);
}
} // namespace

void CRegistryValueStore::load(IInStream&) { notYet("CRegistryValueStore::load", this); }
void CRegistryValueStore::store(IOutStream&) { notYet("CRegistryValueStore::store", this); }
uint32_t CRegistryValueStore::getMode() { return m_mode; }
void CRegistryValueStore::storeString(const String&, const String&) { notYet("CRegistryValueStore::storeString", this); }
void CRegistryValueStore::storeInt(const String&, int32_t) { notYet("CRegistryValueStore::storeInt", this); }
void CRegistryValueStore::storeInt64(const String&, int64_t) { notYet("CRegistryValueStore::storeInt64", this); }
void CRegistryValueStore::storeBool(const String&, bool) { notYet("CRegistryValueStore::storeBool", this); }
void CRegistryValueStore::storeDouble(const String&, double) { notYet("CRegistryValueStore::storeDouble", this); }
void CRegistryValueStore::storeBinary(const String&, const IMemoryBlock&) { notYet("CRegistryValueStore::storeBinary", this); }
void CRegistryValueStore::storeBinary(const String&, const void*, uint32_t) { notYet("CRegistryValueStore::storeBinary", this); }
int64_t CRegistryValueStore::loadInt64(const String&, int64_t, bool*) { notYet("CRegistryValueStore::loadInt64", this); }
bool CRegistryValueStore::loadBool(const String&, bool, bool*) { notYet("CRegistryValueStore::loadBool", this); }
double CRegistryValueStore::loadDouble(const String&, double, bool*) { notYet("CRegistryValueStore::loadDouble", this); }
P<IMemoryBlock> CRegistryValueStore::loadBinary(const String&, const P<IMemoryBlock>&, bool*) { notYet("CRegistryValueStore::loadBinary", this); }
bool CRegistryValueStore::hasSubValueStore(const String&) { notYet("CRegistryValueStore::hasSubValueStore", this); }
P<IConstEnum> CRegistryValueStore::getValueNames() { notYet("CRegistryValueStore::getValueNames", this); }
void CRegistryValueStore::removeValue(const String&) { notYet("CRegistryValueStore::removeValue", this); }
void CRegistryValueStore::removeSubValueStore(const String&) { notYet("CRegistryValueStore::removeSubValueStore", this); }
void CRegistryValueStore::save() { notYet("CRegistryValueStore::save", this); }
void CRegistryValueStore::reload() { notYet("CRegistryValueStore::reload", this); }
void CRegistryValueStore::assignTo(IValueStore&) { notYet("CRegistryValueStore::assignTo", this); }

} // namespace win32
} // namespace kivo
