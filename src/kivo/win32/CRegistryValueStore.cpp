/*
 * Maps typed loads and stores onto the values of one open registry key. Loads go through
 * readFixedSize or readVariableSize, which check the stored type, so a missing value or one of
 * another type turns into the caller's default; stores go through writeValue. The only state
 * besides the mode is the key handle, which is null when a key opened for reading was missing, so
 * methods test hasKey before they use it. Copying a store reads each value's type, lets copyValue
 * pick the matching load and store, then repeats this for each sub-key.
 */
#include "kivo/win32/CRegistryValueStore.h"

#include "kivo/CArray.h"
#include "kivo/CEmptyEnum.h"
#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CStringFormat.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/ISystem.h"
#include "kivo/StdWString.h"
#include "kivo/ValueStoreMode.h"
#include "kivo/win32/IWin32System.h"
#include "kivo/win32/Win32Error.h"

#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kivo {
namespace win32 {

namespace {

// A terminated UTF-16 copy kept alive beside its pointer; the null string
// gives a null pointer, which the registry reads as the default value.
class WideName {
public:
    // The converted string must stay a member: get points into its data, so the pointer is good
    // only as long as this object.
    explicit WideName(const String& text) : m_text(String::toWChar(text)) {}
    const wchar_t* get() const { return static_cast<const wchar_t*>(m_text->getData()); }

private:
    String m_text;
};

// Registry functions return their error code instead of leaving it to GetLastError, so the code is
// handed on explicitly.
[[noreturn]] void raise(LONG code) {
    throwWin32Error(static_cast<uint32_t>(code), String(nullptr));
}

// The text of a string value of at least 2 bytes. Other programs may store
// it without its NUL, or with several: only NULs at the end are dropped,
// never a character of the text; an odd last byte is no unit.
String textOf(const IMemoryBlock& block) {
    // Eight bytes holding "ab" and two NULs are 4 units, cut back to 2. A NUL between characters
    // stays, because the loop stops at the first other unit from the end.
    const wchar_t* text = reinterpret_cast<const wchar_t*>(block.getData());
    int32_t units = block.getSize() / 2;
    while (units > 0 && text[units - 1] == L'\0')
        --units;
    return String::fromWChar(text, units);
}

} // namespace

CRegistryValueStore::CRegistryValueStore(HKEY base, const String& path, uint32_t mode) : m_mode(mode) {
    // Asks Windows for no more rights than the mode names; a mode with both bits combines them.
    uint32_t access = (mode & ValueStoreMode::kRead) ? KEY_READ : 0;
    if (mode & ValueStoreMode::kWrite) {
        access |= KEY_WRITE;
        // A virtual call from a constructor runs this class's createKey, even while a derived
        // object is being built.
        m_key = createKey(base, path, access);
        return;
    }
    HKEY key = nullptr;
    // The temporary WideName lives until the end of the full expression, so its pointer holds for
    // the whole call; the same pattern recurs below.
    LONG result = RegOpenKeyExW(base, WideName(path).get(), 0, access, &key);
    // For a reader a missing key is no error: m_key stays null and the loads answer their
    // defaults.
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

// Tries the full path first and turns to the parent only when Windows reports something missing.
// For "A\B\C" it then creates "A\B", which may in turn create "A", and tries "A\B\C" once more.
// The recursion ends at a path without a separator, where the error is raised.
HKEY CRegistryValueStore::createKey(HKEY base, const String& path, uint32_t access) {
    WideName widePath(path);
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(base, widePath.get(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                  &key, nullptr);
    if (result == ERROR_FILE_NOT_FOUND) {
        StringPosition separator = path->lastIndexOf(static_cast<uint32_t>('\\'));
        if (!separator.isEnd()) {
            // The parent only has to exist, so its handle is closed at once; keeping it would leak
            // one handle per level.
            RegCloseKey(createKey(base, path->subString(StringPosition{0, 0}, separator), access));
            result = RegCreateKeyExW(base, widePath.get(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                     &key, nullptr);
        }
    }
    if (result != ERROR_SUCCESS)
        raise(result);
    return key;
}

// Asks twice: first for type and size without a buffer, then for the bytes. Null stands for no
// key, no such value or another type; other errors are raised, among them a value that outgrew the
// block between the two queries.
P<IMemoryBlock> CRegistryValueStore::readVariableSize(const String& name, uint32_t type) {
    if (!hasKey())
        return nullptr;
    // A named local, since both queries use the pointer.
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
    // A value deleted after the first query counts as missing, just as if it had never been there.
    if (result == ERROR_FILE_NOT_FOUND)
        return nullptr;
    if (result != ERROR_SUCCESS)
        raise(result);
    // The value may have changed between the two queries.
    if (storedType != type)
        return nullptr;
    // Cuts the block to what the second query delivered, as the value may have shrunk in between.
    block->setSize(static_cast<int32_t>(byteCount));
    return block;
}

// Needs one query, because the buffer's size is known beforehand. On false the buffer may still
// hold bytes of an unsuitable value, so callers must go by the result and not by the buffer.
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
    // Windows only refuses values that are too long; a shorter one or one of another type is
    // copied with success, so both must be compared here. A 2-byte value asked for as a REG_DWORD
    // ends as not found.
    return storedType == type && byteCount == size;
}

String CRegistryValueStore::loadString(const String& name, const String& defaultValue, bool* found) {
    P<IMemoryBlock> block = readVariableSize(name, REG_SZ);
    // Below 2 bytes there is not even one UTF-16 unit, so the value counts as not found. A lone
    // NUL is 2 bytes and is found as the empty text.
    if (!block || block->getSize() < 2) {
        if (found)
            *found = false;
        return defaultValue;
    }
    if (found)
        *found = true;
    return textOf(*block);
}

int32_t CRegistryValueStore::loadInt(const String& name, int32_t defaultValue, bool* found) {
    DWORD value = 0;
    bool isThere = readFixedSize(name, REG_DWORD, &value, sizeof(value));
    if (found)
        *found = isThere;
    // The bits are kept, so a stored 0xFFFFFFFF loads as -1.
    return isThere ? static_cast<int32_t>(value) : defaultValue;
}

int64_t CRegistryValueStore::loadInt64(const String& name, int64_t defaultValue, bool* found) {
    int64_t value = 0;
    bool isThere = readFixedSize(name, REG_QWORD, &value, sizeof(value));
    if (found)
        *found = isThere;
    return isThere ? value : defaultValue;
}

bool CRegistryValueStore::loadBool(const String& name, bool defaultValue, bool* found) {
    // Shares REG_DWORD with loadInt, so a 5 written by storeInt loads here as true.
    DWORD value = 0;
    bool isThere = readFixedSize(name, REG_DWORD, &value, sizeof(value));
    if (found)
        *found = isThere;
    return isThere ? value != 0 : defaultValue;
}

double CRegistryValueStore::loadDouble(const String& name, double defaultValue, bool* found) {
    double value = 0;
    bool isThere = readFixedSize(name, REG_BINARY, &value, sizeof(value));
    if (found)
        *found = isThere;
    return isThere ? value : defaultValue;
}

P<IMemoryBlock> CRegistryValueStore::loadBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                                                bool* found) {
    P<IMemoryBlock> block = readVariableSize(name, REG_BINARY);
    // A REG_BINARY of zero bytes is found too and gives an empty block, not the default.
    if (found)
        *found = block != nullptr;
    return block ? block : defaultValue;
}

// A missing key shows itself only here: loads pass over it quietly, while a write that cannot be
// kept must not go unnoticed.
void CRegistryValueStore::writeValue(const String& name, uint32_t type, const void* data, uint32_t byteCount) {
    if (!hasKey())
        raise(ERROR_ACCESS_DENIED);
    LONG result = RegSetValueExW(m_key, WideName(name).get(), 0, type, static_cast<const BYTE*>(data), byteCount);
    if (result != ERROR_SUCCESS)
        raise(result);
}

void CRegistryValueStore::storeString(const String& name, const String& value) {
    // The local string keeps the units alive during the write. The size counts bytes and includes
    // the NUL: "abc" is (3 + 1) * 2 = 8.
    std::wstring units = wideOf(value);
    writeValue(name, REG_SZ, units.c_str(), static_cast<uint32_t>((units.size() + 1) * sizeof(wchar_t)));
}

void CRegistryValueStore::storeInt(const String& name, int32_t value) {
    writeValue(name, REG_DWORD, &value, sizeof(value));
}

void CRegistryValueStore::storeInt64(const String& name, int64_t value) {
    writeValue(name, REG_QWORD, &value, sizeof(value));
}

void CRegistryValueStore::storeBool(const String& name, bool value) {
    // Widened to a DWORD first, since a bool's own single byte would not have the size that
    // loadBool demands.
    DWORD number = value ? 1 : 0;
    writeValue(name, REG_DWORD, &number, sizeof(number));
}

void CRegistryValueStore::storeDouble(const String& name, double value) {
    // x86 keeps a double as little-endian IEEE 754, the byte order stored.
    writeValue(name, REG_BINARY, &value, sizeof(value));
}

void CRegistryValueStore::storeBinary(const String& name, const IMemoryBlock& value) {
    writeValue(name, REG_BINARY, value.getData(), static_cast<uint32_t>(value.getSize()));
}

void CRegistryValueStore::storeBinary(const String& name, const void* data, uint32_t byteCount) {
    writeValue(name, REG_BINARY, data, byteCount);
}

// The sub-store opens its own handle, so it keeps working after this store is gone. A missing
// sub-key gives null when opened for reading but is created when opened for writing.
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
    // Asks for neither type nor data, so a value of any type counts. Any error, not only a missing
    // value, gives false.
    return RegQueryValueExW(m_key, WideName(name).get(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool CRegistryValueStore::hasSubValueStore(const String& name) {
    if (!hasKey())
        return false;
    HKEY subKey = nullptr;
    // Asks for the smallest useful right; a sub-key that exists but refuses even this is reported
    // as absent.
    if (RegOpenKeyExW(m_key, WideName(name).get(), 0, KEY_QUERY_VALUE, &subKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(subKey);
    return true;
}

// Collects all names before it returns, so the caller may add or remove entries while walking the
// result without shifting the registry's indexes under it.
P<IConstEnum> CRegistryValueStore::enumerateNames(bool subKeys) {
    if (!hasKey())
        return CEmptyEnum::create();
    DWORD longestKey = 0;
    DWORD longestValue = 0;
    LONG result = RegQueryInfoKeyW(m_key, nullptr, nullptr, nullptr, nullptr, &longestKey, nullptr, nullptr,
                                   &longestValue, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS)
        raise(result);
    // Room to spare for names that grow while the walk runs.
    DWORD capacity = std::max<DWORD>(2 * (subKeys ? longestKey : longestValue), 2048);
    // The capacity counts characters without the NUL: a longest name of 1500 gives 3000, one of
    // 300 gives 2048. The extra units leave room for the NUL.
    std::vector<wchar_t> buffer(capacity + 2);
    P<IArray> names = createArray();
    for (DWORD index = 0;; ++index) {
        // Must be set anew for each name: the call replaces it with the length of the name it
        // returned, which would be too small for a longer one next.
        DWORD length = capacity;
        result = subKeys ? RegEnumKeyExW(m_key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                         : RegEnumValueW(m_key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS)
            break;
        names->add(String::fromWChar(buffer.data(), static_cast<int>(length)).get());
    }
    return enumerateArray(names);
}

P<IConstEnum> CRegistryValueStore::getValueNames() {
    return enumerateNames(false);
}

P<IConstEnum> CRegistryValueStore::getSubValueStoreNames() {
    return enumerateNames(true);
}

void CRegistryValueStore::removeValue(const String& name) {
    // Without a key there can be no such value, so the caller gets the same error as for a missing
    // one.
    if (!hasKey())
        raise(ERROR_FILE_NOT_FOUND);
    LONG result = RegDeleteValueW(m_key, WideName(name).get());
    if (result != ERROR_SUCCESS)
        raise(result);
}

// Deletes the sub-key with everything below it. The name is checked before the key, so an empty
// name is refused even by a store without one.
void CRegistryValueStore::removeSubValueStore(const String& name) {
    // An empty name would make the shell empty this store's own key.
    if (name->isEmpty())
        throw CInvalidArgError(String("name"), String("CRegistryValueStore::removeSubValueStore"), this);
    if (!hasKey())
        raise(ERROR_FILE_NOT_FOUND);
    WideName wideName(name);
    // RegDeleteKeyW takes the whole branch only on Windows 9x; NT refuses a
    // key that has sub-keys, so the shell walks the branch there.
    IWin32System* hub = checkedCast<IWin32System>(getGlobalInstance<ISystem>().get());
    LONG result = hub->isWinNT() ? static_cast<LONG>(SHDeleteKeyW(m_key, wideName.get()))
                                 : RegDeleteKeyW(m_key, wideName.get());
    if (result != ERROR_SUCCESS)
        raise(result);
}

void CRegistryValueStore::save() {}

void CRegistryValueStore::reload() {}

void CRegistryValueStore::load(IInStream&) {
    throw CMethodNotImplementedError(String("CRegistryValueStore::load"), this);
}

void CRegistryValueStore::store(IOutStream&) {
    throw CMethodNotImplementedError(String("CRegistryValueStore::store"), this);
}

uint32_t CRegistryValueStore::getMode() {
    return m_mode;
}

// Works depth first: the values of this key, then each sub-key with its own values and sub-keys.
// Without a key both enumerations are empty, so m_key is never used as null. Entries that only the
// target has are left alone.
void CRegistryValueStore::assignTo(IValueStore& target) {
    P<IConstEnum> valueNames = getValueNames();
    while (valueNames->hasMore()) {
        PC<IBase> item = valueNames->next();
        String name(cast<IString>(item.get()));
        DWORD type = REG_NONE;
        // Reads the type alone, which decides how copyValue loads the value.
        LONG result = RegQueryValueExW(m_key, WideName(name).get(), nullptr, &type, nullptr, nullptr);
        if (result != ERROR_SUCCESS) {
            CStringFormat message(String("CRegistryValueStore::assignTo failed with '%d'"));
            message.doInt(result, true);
            throw CException(message.toString(), String(nullptr));
        }
        copyValue(name, type, target);
    }

    P<IConstEnum> subKeyNames = getSubValueStoreNames();
    while (subKeyNames->hasMore()) {
        PC<IBase> item = subKeyNames->next();
        String name(cast<IString>(item.get()));
        P<IValueStore> source = openSubValueStore(name, ValueStoreMode::kRead);
        if (!source)
            continue;  // gone since the names were read
        // Opened for writing, so that a target such as another registry store creates the
        // sub-store it lacks.
        P<IValueStore> copy = target.openSubValueStore(name, ValueStoreMode::kWrite);
        if (!copy)
            continue;  // a target that cannot hold this sub-store
        source->assignTo(*copy);
    }
}

void CRegistryValueStore::copyValue(const String& name, uint32_t type, IValueStore& target) {
    // Only a value that loads as its kind goes across: one too short for its
    // type, or one deleted since its type was read, is left out rather than
    // copied as a made-up text or number.
    bool found = false;
    // The loads check the type again, so a value whose type changed since assignTo read it is left
    // out as well.
    switch (type) {
    case REG_SZ: {
        String text = loadString(name, String(), &found);
        if (found)
            target.storeString(name, text);
        break;
    }
    // Goes across through storeString, so in another registry store it becomes a plain REG_SZ.
    // Needs readVariableSize directly, because loadString accepts only REG_SZ.
    case REG_EXPAND_SZ: {
        // The text as written, its variables not expanded.
        P<IMemoryBlock> block = readVariableSize(name, REG_EXPAND_SZ);
        if (block && block->getSize() >= 2)
            target.storeString(name, textOf(*block));
        break;
    }
    // The null default is never dereferenced, as found guards it. Doubles travel this way too:
    // their 8 bytes arrive unchanged and loadDouble can still read them.
    case REG_BINARY: {
        P<IMemoryBlock> block = loadBinary(name, nullptr, &found);
        if (found)
            target.storeBinary(name, *block);
        break;
    }
    // Bools also pass here as their number 1 or 0, which loadBool reads back from a registry
    // target.
    case REG_DWORD: {
        int32_t number = loadInt(name, 0, &found);
        if (found)
            target.storeInt(name, number);
        break;
    }
    case REG_DWORD_BIG_ENDIAN: {
        uint32_t number = 0;
        // The bytes 00 00 01 02 are read on this little-endian machine as 0x02010000; swapping
        // gives 0x00000102, the intended 258.
        if (readFixedSize(name, REG_DWORD_BIG_ENDIAN, &number, sizeof(number)))
            target.storeInt(name, static_cast<int32_t>(__builtin_bswap32(number)));
        break;
    }
    case REG_QWORD: {
        int64_t number = loadInt64(name, 0, &found);
        if (found)
            target.storeInt64(name, number);
        break;
    }
    default:
        break;  // lists, links and resource descriptions have no kind here
    }
}

} // namespace win32
} // namespace kivo
