// A value store over one registry key: its values are the key's values, its
// sub-stores the key's sub-keys. Every operation is a registry call at the
// moment it is made; nothing is cached.
//
// Opened for reading, a key that does not exist gives a store without key,
// whose loads answer their defaults. The store may live as a local object
// as well as behind a counted reference.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IValueStore.h"

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CRegistryValueStore : public CObject, public virtual IValueStore {
public:
    // path is below base with "\" separators, empty for base itself; mode is
    // a ValueStoreMode. With write access the key and its missing parents
    // are created; other failures to open it raise the Windows error.
    CRegistryValueStore(HKEY base, const String& path, uint32_t mode);
    ~CRegistryValueStore() override;

    CRegistryValueStore(const CRegistryValueStore&) = delete;
    CRegistryValueStore& operator=(const CRegistryValueStore&) = delete;

    // A REG_SZ value of at least 2 bytes; its terminating NUL is not part of the text.
    String loadString(const String& name, const String& defaultValue, bool* found = nullptr) override;
    // A REG_DWORD value of exactly 4 bytes; a value longer than 4 bytes, of
    // any type, raises ERROR_MORE_DATA.
    int32_t loadInt(const String& name, int32_t defaultValue, bool* found = nullptr) override;
    P<IValueStore> openSubValueStore(const String& name, uint32_t mode) override;
    bool hasValue(const String& name) override;
    // The sub-key names in the registry's enumeration order.
    P<IConstEnum> getSubValueStoreNames() override;

    // Not offered yet: each raises CMethodNotImplementedError.
    void load(IInStream& input) override;
    void store(IOutStream& output) override;
    uint32_t getMode() override;
    void storeString(const String& name, const String& value) override;
    void storeInt(const String& name, int32_t value) override;
    void storeInt64(const String& name, int64_t value) override;
    void storeBool(const String& name, bool value) override;
    void storeDouble(const String& name, double value) override;
    void storeBinary(const String& name, const IMemoryBlock& value) override;
    void storeBinary(const String& name, const void* data, uint32_t byteCount) override;
    int64_t loadInt64(const String& name, int64_t defaultValue, bool* found = nullptr) override;
    bool loadBool(const String& name, bool defaultValue, bool* found = nullptr) override;
    double loadDouble(const String& name, double defaultValue, bool* found = nullptr) override;
    P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                               bool* found = nullptr) override;
    bool hasSubValueStore(const String& name) override;
    P<IConstEnum> getValueNames() override;
    void removeValue(const String& name) override;
    void removeSubValueStore(const String& name) override;
    void save() override;
    void reload() override;
    void assignTo(IValueStore& target) override;

protected:
    // Creates or opens path below base, creating missing parent keys; the
    // caller closes the key.
    virtual HKEY createKey(HKEY base, const String& path, uint32_t access);

private:
    bool hasKey() const { return m_key != nullptr; }
    // The value's bytes when it is of type; null when it is missing or of
    // another type.
    P<IMemoryBlock> readVariableSize(const String& name, uint32_t type);
    // Whether the value is of type and exactly size bytes, read into buffer.
    bool readFixedSize(const String& name, uint32_t type, void* buffer, uint32_t size);

    HKEY m_key = nullptr;
    uint32_t m_mode;
};

} // namespace win32
} // namespace kivo
