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

    // Not offered: both raise CMethodNotImplementedError.
    void load(IInStream& input) override;
    void store(IOutStream& output) override;
    // The mode given at opening.
    uint32_t getMode() override;

    // Stores raise ERROR_ACCESS_DENIED in a store without key. A text is a
    // REG_SZ with its NUL, int and bool a REG_DWORD (bool 1 or 0), int64 a
    // REG_QWORD, a double the 8 bytes of a REG_BINARY.
    void storeString(const String& name, const String& value) override;
    void storeInt(const String& name, int32_t value) override;
    void storeInt64(const String& name, int64_t value) override;
    void storeBool(const String& name, bool value) override;
    void storeDouble(const String& name, double value) override;
    void storeBinary(const String& name, const IMemoryBlock& value) override;
    void storeBinary(const String& name, const void* data, uint32_t byteCount) override;

    // A REG_SZ value of at least 2 bytes; NULs at its end are not part of the text.
    String loadString(const String& name, const String& defaultValue, bool* found = nullptr) override;
    // The fixed-size loads find a value only of their type and exact size; a
    // value longer than that size, of any type, raises ERROR_MORE_DATA.
    int32_t loadInt(const String& name, int32_t defaultValue, bool* found = nullptr) override;
    int64_t loadInt64(const String& name, int64_t defaultValue, bool* found = nullptr) override;
    // Any non-zero REG_DWORD is true.
    bool loadBool(const String& name, bool defaultValue, bool* found = nullptr) override;
    // Any REG_BINARY of 8 bytes.
    double loadDouble(const String& name, double defaultValue, bool* found = nullptr) override;
    // A REG_BINARY of any size.
    P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                               bool* found = nullptr) override;

    P<IValueStore> openSubValueStore(const String& name, uint32_t mode) override;
    bool hasValue(const String& name) override;
    bool hasSubValueStore(const String& name) override;
    // The names in the registry's enumeration order; the key's default
    // value, when set, is the empty name.
    P<IConstEnum> getValueNames() override;
    P<IConstEnum> getSubValueStoreNames() override;
    // A missing value or sub-key, or a store without key, raises CFileNotFoundError.
    void removeValue(const String& name) override;
    void removeSubValueStore(const String& name) override;
    // Every operation reaches the registry at once: both do nothing.
    void save() override;
    void reload() override;
    // Copies the values that load as their kind (an expandable text as its
    // unexpanded text, a big-endian DWORD as an int), then the sub-keys that
    // both sides can open.
    void assignTo(IValueStore& target) override;

protected:
    // The one write path of every store operation.
    virtual void writeValue(const String& name, uint32_t type, const void* data, uint32_t byteCount);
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
    P<IConstEnum> enumerateNames(bool subKeys);
    void copyValue(const String& name, uint32_t type, IValueStore& target);

    HKEY m_key = nullptr;
    uint32_t m_mode;
};

} // namespace win32
} // namespace kivo
