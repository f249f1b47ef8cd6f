/*
 * Checks a value store kept in the Windows registry, comparing what it loads, stores, lists,
 * removes and copies with what the registry itself holds. Most tests prepare a scratch key under
 * HKEY_CURRENT_USER with raw values, open a store on it directly or through a registry: URI, and
 * then look at the results through the store or through treeOf and keyExists, which bypass it.
 * failureOf turns raised errors into short names that tables of cases can list. Copies are
 * observed through a second registry key or through CRecordingStore, which writes down each call
 * it receives.
 */
#include "kivo/win32/CRegistryValueStore.h"

#include "kivo/CError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryIOStream.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IValueStoreManager.h"
#include "kivo/StdWString.h"
#include "kivo/ValueStoreMode.h"
#include "kivo/win32/CRegistryValueStoreFactory.h"
#include "kivo/win32/Win32Error.h"

#include "kivo/EnumeratedTexts.h"
#include "kivo/TestText.h"
#include "kivo/win32/ScratchRegistryKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchRegistryKey;
using kivo::test::enumeratedTexts;
using kivo::test::wideText;
using kivo::win32::CRegistryValueStore;
using kivo::win32::CRegistryValueStoreFactory;

namespace {

// Gives the bytes of exactly text.size() units and adds no terminator, so a test decides itself
// whether one is stored: "text" gives 8 bytes, and a NUL must be part of the string to be written.
std::vector<uint8_t> unitsOf(const std::wstring& text) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return std::vector<uint8_t>(bytes, bytes + text.size() * sizeof(wchar_t));
}

// Any failure to open counts as absent, not only a missing key. The path is relative to
// HKEY_CURRENT_USER.
bool keyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Gives the value's bytes as they lie in memory, so the type chosen sets the length:
// bytesOf<uint32_t>(7) is 7 0 0 0, while bytesOf<int64_t>(7) would have eight bytes. Callers name
// the type where the literal's own would have another width.
template <class T>
std::vector<uint8_t> bytesOf(T value) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(bytes, bytes + sizeof(value));
}

// Copies the content, so the result stays valid after the block is released.
std::vector<uint8_t> bytesOf(const IMemoryBlock& block) {
    return std::vector<uint8_t>(block.getData(), block.getData() + block.getSize());
}

// A value as the registry holds it.
struct RawValue {
    // The type takes part in the comparison: the same bytes as REG_SZ and as REG_EXPAND_SZ are
    // different values.
    DWORD type;
    std::vector<uint8_t> bytes;
    bool operator==(const RawValue& other) const { return type == other.type && bytes == other.bytes; }
};

// Lets googletest print a readable value when a comparison fails. The bytes are cast to int, as
// uint8_t would print as a character, and the stream is set back to decimal because std::hex would
// otherwise stay in force for the next type number.
std::ostream& operator<<(std::ostream& out, const RawValue& value) {
    out << "type " << value.type << ":";
    for (uint8_t byte : value.bytes)
        out << " " << std::hex << static_cast<int>(byte) << std::dec;
    return out;
}

// Counts one unit more than the text has, which takes in the NUL that c_str() guarantees: "abc"
// becomes 8 bytes and an empty text becomes 2.
RawValue textValue(DWORD type, const std::wstring& text) {
    return RawValue{type, unitsOf(std::wstring(text.c_str(), text.size() + 1))};
}

// Every value below key, named by its key path below key, "\", its name.
std::map<std::wstring, RawValue> treeOf(HKEY key, const std::wstring& prefix = std::wstring()) {
    std::map<std::wstring, RawValue> tree;
    // Registry key names have at most 255 characters, which leaves room for the NUL. Value names
    // in the trees read here must fit too, since any failed call ends the loop as if the list were
    // finished.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // RegEnumValueW takes the buffer's size here and writes back the name's length, so the
        // variable must start anew in each round. With no data buffer given, size receives the
        // byte count needed for the read that follows.
        DWORD length = 256;
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueW(key, index, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        RawValue value{type, std::vector<uint8_t>(size)};
        RegQueryValueExW(key, name, nullptr, nullptr, value.bytes.data(), &size);
        tree[prefix + name] = value;
    }
    for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY subKey = nullptr;
        RegOpenKeyExW(key, name, 0, KEY_READ, &subKey);
        // A key without values still shows in the tree.
        tree[prefix + name + L"\\"] = RawValue{REG_NONE, {}};
        // The recursion gets the longer prefix and so returns complete paths: below "child\" it
        // yields "child\grandchild\" and then "child\grandchild\number". The sub-key's handle
        // stays open until its whole branch is read.
        for (const auto& entry : treeOf(subKey, prefix + name + L"\\"))
            tree.insert(entry);
        RegCloseKey(subKey);
    }
    return tree;
}

// A key that cannot be opened gives the same empty map as a key with nothing in it; keyExists
// tells the two apart.
std::map<std::wstring, RawValue> treeOf(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::map<std::wstring, RawValue> tree = treeOf(key);
    RegCloseKey(key);
    return tree;
}

// What the failure of action was: "none", the name of a Windows error the
// store raised as CError, "file not found" or "other".
std::string failureOf(const std::function<void()>& action) {
    // An error of a type not caught here leaves the function and fails the test. The specific
    // types are tried before CError, so that its handler cannot take them; CInvalidArgError is
    // reported as "invalid argument".
    try {
        action();
        return "none";
    } catch (const CFileNotFoundError&) {
        return "file not found";
    } catch (const CInvalidArgError&) {
        return "invalid argument";
    } catch (const CError& e) {
        // The error is recognised by its message alone, compared with what getWin32ErrorText gives
        // for each code at run time. A test that expects another Windows error must add its code
        // here, or it will see "other".
        for (auto code : {std::make_pair(ERROR_MORE_DATA, "ERROR_MORE_DATA"),
                          std::make_pair(ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"),
                          std::make_pair(ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE")}) {
            if (wideText(e.getMessage()) == wideText(win32::getWin32ErrorText(code.first)))
                return code.second;
        }
        return "other";
    }
}

// Records what a copy stores into it, one line per call, in call order;
// sub-stores share the record and prefix their names with their path.
class CRecordingStore : public CObject, public virtual IValueStore {
public:
    using Record = std::vector<std::wstring>;

    // The refused set holds full paths below the top store, such as "outer\inner", spelled exactly
    // as the copy will ask for them. The prefix is empty for the top store and ends in a backslash
    // for the others.
    CRecordingStore(std::shared_ptr<Record> record, std::set<std::wstring> refused,
                    std::wstring prefix = std::wstring())
        : m_record(std::move(record)), m_refused(std::move(refused)), m_prefix(std::move(prefix)) {}

    // Each kind has a word of its own, so the record shows which store method a copy chose and not
    // just the value: 7 arrives as "int 7" or "int64 7".
    void storeString(const String& name, const String& value) override { add(name, L"text " + wideText(value)); }
    void storeInt(const String& name, int32_t value) override { add(name, L"int " + std::to_wstring(value)); }
    void storeInt64(const String& name, int64_t value) override { add(name, L"int64 " + std::to_wstring(value)); }
    void storeBool(const String& name, bool value) override { add(name, value ? L"bool true" : L"bool false"); }
    void storeDouble(const String& name, double value) override { add(name, L"double " + std::to_wstring(value)); }
    // Bytes are written in decimal, each after a space, so 0xE0 0x3F ends as "224 63" and an empty
    // block is the bare word "block".
    void storeBinary(const String& name, const IMemoryBlock& value) override {
        std::wstring hex;
        for (uint8_t byte : bytesOf(value))
            hex += L" " + std::to_wstring(byte);
        add(name, L"block" + hex);
    }
    // Recorded as "bytes" with the count alone, which keeps this overload apart from the one
    // taking a block.
    void storeBinary(const String& name, const void*, uint32_t byteCount) override {
        add(name, L"bytes " + std::to_wstring(byteCount));
    }
    // The request is recorded before the refusal is looked up, so a refused sub-store still leaves
    // its "open" line. Null is the answer of a store that cannot provide the sub-store, and a copy
    // has to cope with it.
    P<IValueStore> openSubValueStore(const String& name, uint32_t mode) override {
        std::wstring path = m_prefix + wideText(name);
        m_record->push_back(L"open " + path + L" mode " + std::to_wstring(mode));
        if (m_refused.count(path))
            return nullptr;
        return make<CRecordingStore>(m_record, m_refused, path + L"\\");
    }

    // From here on, everything a copy has no need to call on its target raises an error, so a copy
    // that reads, lists, removes or saves there fails the test. getMode alone answers.
    void load(IInStream&) override { refuse(); }
    void store(IOutStream&) override { refuse(); }
    uint32_t getMode() override { return ValueStoreMode::kWrite; }
    String loadString(const String&, const String&, bool*) override { refuse(); }
    int32_t loadInt(const String&, int32_t, bool*) override { refuse(); }
    int64_t loadInt64(const String&, int64_t, bool*) override { refuse(); }
    bool loadBool(const String&, bool, bool*) override { refuse(); }
    double loadDouble(const String&, double, bool*) override { refuse(); }
    P<IMemoryBlock> loadBinary(const String&, const P<IMemoryBlock>&, bool*) override { refuse(); }
    bool hasValue(const String&) override { refuse(); }
    bool hasSubValueStore(const String&) override { refuse(); }
    P<IConstEnum> getValueNames() override { refuse(); }
    P<IConstEnum> getSubValueStoreNames() override { refuse(); }
    void removeValue(const String&) override { refuse(); }
    void removeSubValueStore(const String&) override { refuse(); }
    void save() override { refuse(); }
    void reload() override { refuse(); }
    void assignTo(IValueStore&) override { refuse(); }

private:
    void add(const String& name, const std::wstring& what) {
        m_record->push_back(m_prefix + wideText(name) + L" = " + what);
    }
    // Being marked as not returning, it lets the overrides with a result end without a return
    // statement.
    [[noreturn]] void refuse() const {
        throw CMethodNotImplementedError(String("CRecordingStore: a copy only stores"), this);
    }

    // Shared with every sub-store, so the lines of all levels form one sequence and can be read
    // after the stores are gone.
    std::shared_ptr<Record> m_record;
    std::set<std::wstring> m_refused;
    std::wstring m_prefix;
};

// A source whose named sub-key cannot be opened, as when it is deleted
// between the listing and the open.
class CVanishingSubKeyStore : public CRegistryValueStore {
public:
    CVanishingSubKeyStore(HKEY base, const String& path, const wchar_t* vanished)
        : CRegistryValueStore(base, path, ValueStoreMode::kRead), m_vanished(vanished) {}

    // Only the opening is changed: the listing inherited from CRegistryValueStore still names the
    // sub-key, which gives the gap between listing and opening. It takes effect in a copy because
    // assignTo opens its sub-keys through this virtual method. The name is compared with case
    // here, unlike in the registry.
    P<IValueStore> openSubValueStore(const String& name, uint32_t mode) override {
        if (wideText(name) == m_vanished)
            return nullptr;
        return CRegistryValueStore::openSubValueStore(name, mode);
    }

private:
    std::wstring m_vanished;
};

class CRegistryValueStoreTest : public ::testing::Test {
protected:
    // Removing a sub-store asks the system hub, and the manager tests make
    // the value-store manager: neither outlives the test.
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    // The scratch key itself or a key below it, as the platform services open one.
    String path(const std::wstring& below = std::wstring()) {
        m_paths.push_back(scratch.path() + (below.empty() ? L"" : L"\\" + below));
        return String::fromWChar(m_paths.back().c_str());
    }
    // Asks the registry factory directly, without the global manager, so a null result is the
    // factory's own answer to the URI.
    P<IValueStore> openUri(const std::wstring& text, uint32_t mode) {
        return CRegistryValueStoreFactory().open(*CURI::create(String::fromWChar(text.c_str())), mode);
    }

    // googletest builds a new fixture for each test, so each test has its own ScratchRegistryKey
    // object.
    ScratchRegistryKey scratch;

private:
    // Texts made by path() are kept until the fixture is destroyed, which is after the stores a
    // test body builds from them.
    std::vector<std::wstring> m_paths;
};

TEST_F(CRegistryValueStoreTest, LoadStringReadsPlainStringValuesOnly) {
    HKEY key = scratch.key();
    ScratchRegistryKey::setString(key, L"terminated", L"text");
    ScratchRegistryKey::setRaw(key, L"unterminated", REG_SZ, unitsOf(L"text"));
    // The explicit length of 6 keeps both NULs; built from the pointer alone, the string would
    // stop before the first.
    ScratchRegistryKey::setRaw(key, L"two NULs", REG_SZ, unitsOf(std::wstring(L"text\0\0", 6)));
    ScratchRegistryKey::setRaw(key, L"nul only", REG_SZ, unitsOf(std::wstring(1, L'\0')));
    ScratchRegistryKey::setRaw(key, L"one unit", REG_SZ, unitsOf(L"A"));
    ScratchRegistryKey::setRaw(key, L"odd bytes", REG_SZ, {'a', 0, 'b', 0, 'c'});
    ScratchRegistryKey::setRaw(key, L"zero bytes", REG_SZ, {});
    ScratchRegistryKey::setRaw(key, L"one byte", REG_SZ, {'a'});
    ScratchRegistryKey::setDword(key, L"dword", 7);
    ScratchRegistryKey::setRaw(key, L"expandable", REG_EXPAND_SZ, unitsOf(std::wstring(L"%TEMP%", 7)));
    ScratchRegistryKey::setString(key, L"", L"default value");

    // A string is found if its type is REG_SZ and it has at least one whole unit. The 5 bytes of
    // "odd bytes" hold two units, giving "ab", and the spare byte is dropped; "one byte" holds
    // none and gives the fallback. A lone NUL is one unit, so it is found as an empty text.
    struct Case {
        const wchar_t* name;
        const wchar_t* expected;
        bool found;
    } const cases[] = {
        {L"terminated", L"text", true},
        {L"TERMINATED", L"text", true},
        {L"unterminated", L"text", true},
        {L"two NULs", L"text", true},
        {L"nul only", L"", true},
        {L"one unit", L"A", true},
        {L"odd bytes", L"ab", true},
        {L"zero bytes", L"fallback", false},
        {L"one byte", L"fallback", false},
        {L"dword", L"fallback", false},
        {L"expandable", L"fallback", false},
        {L"missing", L"fallback", false},
        {L"", L"default value", true},
    };
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so a load that leaves the flag untouched
        // fails.
        bool found = !c.found;
        EXPECT_EQ(wideText(store.loadString(String(c.name), String("fallback"), &found)), c.expected);
        EXPECT_EQ(found, c.found);
    }
    // A null name means the key's default value, as the empty name does, and the flag may be left
    // out.
    EXPECT_EQ(wideText(store.loadString(String(nullptr), String("fallback"))), L"default value");
}

// Size is judged before type: a value longer than the 4 or 8 bytes asked for raises
// ERROR_MORE_DATA whatever its type, and one that fits must match in type and exact size or the
// default comes back. The 8 bytes of "long dword" therefore raise for loadInt but give the default
// for loadInt64, which wants REG_QWORD. "hello" with its NUL has 12 bytes and raises everywhere.
TEST_F(CRegistryValueStoreTest, FixedSizeLoadsFindOnlyTheirTypeAndSizeAndRaiseForLongerValues) {
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<uint8_t> bytes;
        // What loadInt, loadInt64, loadBool and loadDouble give: the value
        // found, "default" or the error raised.
        const char* asInt;
        const char* asInt64;
        const char* asBool;
        const char* asDouble;
    } const cases[] = {
        {L"dword 7", REG_DWORD, bytesOf<uint32_t>(7), "7", "default", "true", "default"},
        {L"dword 0", REG_DWORD, bytesOf<uint32_t>(0), "0", "default", "false", "default"},
        {L"dword all bits", REG_DWORD, bytesOf<uint32_t>(0xFFFFFFFF), "-1", "default", "true", "default"},
        {L"short dword", REG_DWORD, {1, 0, 0}, "default", "default", "default", "default"},
        {L"empty dword", REG_DWORD, {}, "default", "default", "default", "default"},
        {L"long dword", REG_DWORD, bytesOf<uint64_t>(1), "ERROR_MORE_DATA", "default", "ERROR_MORE_DATA",
         "default"},
        {L"qword", REG_QWORD, bytesOf<int64_t>(-5), "ERROR_MORE_DATA", "-5", "ERROR_MORE_DATA", "default"},
        {L"short qword", REG_QWORD, bytesOf<uint32_t>(1), "default", "default", "default", "default"},
        {L"binary double", REG_BINARY, bytesOf(0.5), "ERROR_MORE_DATA", "default", "ERROR_MORE_DATA", "0.5"},
        {L"four binary bytes", REG_BINARY, {1, 0, 0, 0}, "default", "default", "default", "default"},
        {L"nine binary bytes", REG_BINARY, std::vector<uint8_t>(9), "ERROR_MORE_DATA", "ERROR_MORE_DATA",
         "ERROR_MORE_DATA", "ERROR_MORE_DATA"},
        {L"short string", REG_SZ, unitsOf(std::wstring(L"a", 2)), "default", "default", "default", "default"},
        {L"long string", REG_SZ, unitsOf(std::wstring(L"hello", 6)), "ERROR_MORE_DATA", "ERROR_MORE_DATA",
         "ERROR_MORE_DATA", "ERROR_MORE_DATA"},
    };
    // Written raw, since lengths that disagree with the type are part of the table.
    for (const Case& c : cases)
        ScratchRegistryKey::setRaw(scratch.key(), c.name, c.type, c.bytes);

    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    // The value found as text; "default" when the flag says not found and
    // the default came back; else the failure.
    auto outcome = [](auto load, auto defaultValue) -> std::string {
        std::string text;
        std::string failure = failureOf([&] {
            // Begins as true, so a miss counts as "default" only if the load itself cleared the
            // flag.
            bool found = true;
            auto value = load(defaultValue, &found);
            std::ostringstream out;
            // Prints a bool as "true" or "false", as the table spells it, instead of 1 or 0.
            out << std::boolalpha << value;
            // A cleared flag with a value other than the default gets a text that matches no row,
            // so the two results cannot contradict each other unnoticed.
            text = found ? out.str() : value == defaultValue ? "default" : "not found but " + out.str();
        });
        return failure == "none" ? text : failure;
    };
    // The rows added to this copy are loaded but not written to the registry: one has to be
    // missing, and the other is a second spelling of a value already there.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({L"missing", REG_NONE, {}, "default", "default", "default", "default"});
    // Names compare without case.
    all.push_back({L"DWORD 7", REG_NONE, {}, "7", "default", "true", "default"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        String name(c.name);
        // The default has the same type as the load's result, so the two can be compared directly.
        // None of the numeric defaults equals a stored value.
        EXPECT_EQ(outcome([&](int32_t d, bool* f) { return store.loadInt(name, d, f); }, 42), c.asInt);
        EXPECT_EQ(outcome([&](int64_t d, bool* f) { return store.loadInt64(name, d, f); }, int64_t{42}), c.asInt64);
        EXPECT_EQ(outcome([&](bool d, bool* f) { return store.loadBool(name, d, f); }, false), c.asBool);
        EXPECT_EQ(outcome([&](double d, bool* f) { return store.loadDouble(name, d, f); }, 4.25), c.asDouble);
    }
}

TEST_F(CRegistryValueStoreTest, HasValueIgnoresTypeAndCase) {
    ScratchRegistryKey::setDword(scratch.key(), L"Number", 1);
    // Neither type nor content matters for existence: a REG_NONE value without bytes is still
    // there.
    ScratchRegistryKey::setRaw(scratch.key(), L"Empty", REG_NONE, {});
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    EXPECT_TRUE(store.hasValue(String("number")));
    EXPECT_TRUE(store.hasValue(String("Empty")));
    EXPECT_FALSE(store.hasValue(String("Other")));
    // The key's default value is the empty name; it is not set here.
    EXPECT_FALSE(store.hasValue(String()));
}

TEST_F(CRegistryValueStoreTest, SubStoreNamesComeInTheRegistrysOrder) {
    // Created out of order, so the expected list cannot be the order of creation. The registry
    // sorts sub-keys without regard to case; by character code "C" would come before "a".
    for (const wchar_t* name : {L"b", L"0010", L"C", L"a", L"0002"})
        scratch.createSubKey(name);
    ScratchRegistryKey::setDword(scratch.key(), L"value, not key", 1);
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    EXPECT_EQ(enumeratedTexts(store.getSubValueStoreNames()),
              (std::vector<std::wstring>{L"0002", L"0010", L"a", L"b", L"C"}));

    // An existing key without sub-keys gives an empty list.
    CRegistryValueStore empty(HKEY_CURRENT_USER, path(L"a"), ValueStoreMode::kRead);
    EXPECT_TRUE(enumeratedTexts(empty.getSubValueStoreNames()).empty());
}

TEST_F(CRegistryValueStoreTest, SubStoreOfAMissingKeyOpensOnlyWithWriteAccess) {
    ScratchRegistryKey::setString(scratch.createSubKey(L"child"), L"name", L"child value");
    P<CRegistryValueStore> parent = make<CRegistryValueStore>(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);

    P<IValueStore> child = parent->openSubValueStore(String("CHILD"), ValueStoreMode::kRead);
    ASSERT_NE(child, nullptr);
    // Were the handle shared with the parent, the load on the next line would work on a closed
    // key.
    parent = nullptr;  // the sub-store has a key handle of its own
    EXPECT_EQ(wideText(child->loadString(String("name"), String())), L"child value");

    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    EXPECT_EQ(store.openSubValueStore(String("missing"), ValueStoreMode::kRead), nullptr);
    EXPECT_FALSE(keyExists(scratch.path() + L"\\missing"));

    // The sub-store's own mode decides: write access makes both missing levels although this
    // parent was opened for reading only.
    EXPECT_NE(store.openSubValueStore(String("made\\two levels"), ValueStoreMode::kReadWrite), nullptr);
    EXPECT_TRUE(keyExists(scratch.path() + L"\\made\\two levels"));
}

// A missing key is not an error when reading. The store then has no key and answers every question
// as if it were empty.
TEST_F(CRegistryValueStoreTest, MissingKeyOpenedForReadingGivesStoreWithoutKey) {
    CRegistryValueStore store(HKEY_CURRENT_USER, path(L"missing\\deeper"), ValueStoreMode::kRead);
    bool found = true;
    EXPECT_EQ(wideText(store.loadString(String("name"), String("fallback"), &found)), L"fallback");
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(store.loadInt(String("name"), 5, &found), 5);
    EXPECT_FALSE(found);
    EXPECT_FALSE(store.hasValue(String("name")));
    EXPECT_TRUE(enumeratedTexts(store.getSubValueStoreNames()).empty());
    // Even write access creates nothing here, because there is no parent key to create the sub-key
    // under.
    EXPECT_EQ(store.openSubValueStore(String("child"), ValueStoreMode::kReadWrite), nullptr);
    EXPECT_FALSE(keyExists(scratch.path() + L"\\missing"));
}

// Constructing the store is enough to make all three levels; no value has to be stored first.
TEST_F(CRegistryValueStoreTest, WriteAccessCreatesTheKeyWithItsParents) {
    CRegistryValueStore store(HKEY_CURRENT_USER, path(L"one\\two\\three"), ValueStoreMode::kWrite);
    EXPECT_TRUE(keyExists(scratch.path() + L"\\one\\two\\three"));
}

// Only a missing key is turned into a store without one; a base handle that is already closed must
// come out as an error.
TEST_F(CRegistryValueStoreTest, OtherFailuresToOpenRaiseTheWindowsError) {
    HKEY closed = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, scratch.path().c_str(), 0, KEY_READ, &closed);
    RegCloseKey(closed);
    try {
        CRegistryValueStore store(closed, String("child"), ValueStoreMode::kRead);
        // Reached only if the constructor raised nothing.
        ADD_FAILURE() << "opened";
    } catch (const CError& e) {
        EXPECT_EQ(wideText(e.getMessage()), wideText(win32::getWin32ErrorText(ERROR_INVALID_HANDLE)));
    }
}

TEST_F(CRegistryValueStoreTest, FactoryOpensRegistryUrisOnly) {
    ScratchRegistryKey::setString(scratch.createSubKey(L"with space"), L"name", L"found");

    // The escaped %20 must be decoded before it becomes a key name, as the key is called "with
    // space".
    P<IValueStore> store = openUri(scratch.uri(L"with%20space"), ValueStoreMode::kRead);
    ASSERT_NE(cast<CRegistryValueStore>(store.get()), nullptr);
    EXPECT_EQ(wideText(store->loadString(String("name"), String())), L"found");

    // The scheme compares without case: "registry" has 8 letters, so substr(8) keeps all from the
    // colon on. The space is left unescaped here and is accepted as well.
    std::wstring upper = L"REGISTRY" + scratch.uri(L"with space").substr(8);
    EXPECT_EQ(wideText(openUri(upper, ValueStoreMode::kRead)->loadString(String("name"), String())), L"found");

    // A URI of another kind gives null and no error. "registryx" shows that the whole scheme is
    // compared and not just its beginning, and the second text has no scheme at all.
    for (const wchar_t* other : {L"file:///C:/settings.reg", L"HKEY_CURRENT_USER/Software", L"registryx:HKEY_USERS"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(openUri(other, ValueStoreMode::kRead), nullptr);
    }
}

TEST_F(CRegistryValueStoreTest, FactoryOpensMissingKeysForReadingAsEmptyStores) {
    P<IValueStore> store = openUri(scratch.uri(L"missing"), ValueStoreMode::kRead);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->loadInt(String("name"), 9), 9);
    EXPECT_FALSE(keyExists(scratch.path() + L"\\missing"));

    // The slash in the URI separates key levels, so "made/below" becomes two nested keys.
    EXPECT_NE(openUri(scratch.uri(L"made/below"), ValueStoreMode::kReadWrite), nullptr);
    EXPECT_TRUE(keyExists(scratch.path() + L"\\made\\below"));
}

TEST_F(CRegistryValueStoreTest, FactoryOpensTheBaseKeyItselfWithoutKeyPath) {
    P<IValueStore> store = openUri(L"registry:HKEY_CURRENT_USER", ValueStoreMode::kRead);
    ASSERT_NE(store, nullptr);
    std::vector<std::wstring> names = enumeratedTexts(store->getSubValueStoreNames());
    // Every user's registry branch has a Software key, so the test needs to prepare nothing.
    EXPECT_NE(std::find(names.begin(), names.end(), L"Software"), names.end());
}

// Unlike the names of keys below it, the base key's name is compared with case, and short forms
// are refused. Once the scheme is "registry", a wrong base key raises an error instead of giving
// null.
TEST_F(CRegistryValueStoreTest, FactoryRefusesUnknownBaseKeysNamingThemAsWritten) {
    for (const wchar_t* name : {L"hkey_current_user", L"HKEY_NOWHERE", L"HKCU", L""}) {
        SCOPED_TRACE(name);
        try {
            openUri(L"registry:" + std::wstring(name) + L"/Software", ValueStoreMode::kRead);
            ADD_FAILURE() << "opened";
        } catch (const CError& e) {
            EXPECT_EQ(wideText(e.getMessage()), L"Unknown registry base key: " + std::wstring(name));
            EXPECT_EQ(wideText(e.getType()), L"Error");
        }
    }
}

TEST_F(CRegistryValueStoreTest, GlobalManagerAsksTheRegistryFactory) {
    ScratchRegistryKey::setDword(scratch.key(), L"number", 12);
    // Goes through openValueStore, not the factory, so it works only if the global manager knows
    // the registry factory. TearDown discards that manager again.
    P<IValueStore> store = openValueStore(*CURI::create(String::fromWChar(scratch.uri().c_str())), ValueStoreMode::kRead);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->loadInt(String("number"), 0), 12);
}

TEST_F(CRegistryValueStoreTest, StoresWriteTypedValuesByteForByte) {
    // Already present as a number under this spelling; the case that stores "REPLACED" must change
    // its type and bytes but not its name.
    ScratchRegistryKey::setDword(scratch.key(), L"Replaced", 1);
    P<CMemoryBlock> block = CMemoryBlock::create(3, "\x01\x02\xFF");
    const uint8_t bytes[] = {9, 8, 7, 6};
    // The expected bytes are little-endian: -2 is FE FF FF FF, and 0.5, whose bits are
    // 0x3FE0000000000000, ends in E0 3F. A null text is stored like an empty one, as a single NUL.
    // Two of the functions ignore the name given and use a spelling of their own.
    struct Case {
        const wchar_t* name;
        std::function<void(IValueStore&, const String&)> store;
        RawValue expected;
    } const cases[] = {
        {L"text", [](IValueStore& s, const String& n) { s.storeString(n, String(L"t\u00e9xt")); },
         textValue(REG_SZ, L"t\u00e9xt")},
        {L"empty text", [](IValueStore& s, const String& n) { s.storeString(n, String("")); },
         RawValue{REG_SZ, {0, 0}}},
        {L"null text", [](IValueStore& s, const String& n) { s.storeString(n, String(nullptr)); },
         RawValue{REG_SZ, {0, 0}}},
        {L"int", [](IValueStore& s, const String& n) { s.storeInt(n, -2); },
         RawValue{REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}}},
        {L"true", [](IValueStore& s, const String& n) { s.storeBool(n, true); }, RawValue{REG_DWORD, {1, 0, 0, 0}}},
        {L"false", [](IValueStore& s, const String& n) { s.storeBool(n, false); },
         RawValue{REG_DWORD, {0, 0, 0, 0}}},
        {L"int64", [](IValueStore& s, const String& n) { s.storeInt64(n, 0x0102030405060708LL); },
         RawValue{REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}}},
        {L"double", [](IValueStore& s, const String& n) { s.storeDouble(n, 0.5); },
         RawValue{REG_BINARY, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}}},
        {L"block", [&](IValueStore& s, const String& n) { s.storeBinary(n, *block); },
         RawValue{REG_BINARY, {1, 2, 0xFF}}},
        {L"bytes", [&](IValueStore& s, const String& n) { s.storeBinary(n, bytes, 4); },
         RawValue{REG_BINARY, {9, 8, 7, 6}}},
        {L"no bytes", [](IValueStore& s, const String& n) { s.storeBinary(n, nullptr, 0); }, RawValue{REG_BINARY, {}}},
        // Names compare without case: the value keeps its first spelling.
        {L"Replaced", [](IValueStore& s, const String&) { s.storeString(String("REPLACED"), String("now text")); },
         textValue(REG_SZ, L"now text")},
        {L"", [](IValueStore& s, const String&) { s.storeInt(String(nullptr), 3); }, RawValue{REG_DWORD, {3, 0, 0, 0}}},
    };
    P<IValueStore> store = openUri(scratch.uri(), ValueStoreMode::kReadWrite);
    std::map<std::wstring, RawValue> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store(*store, String(c.name));
        expected[c.name] = c.expected;
    }
    // Compares the whole key, so a value too many fails as well as a wrong one.
    EXPECT_EQ(treeOf(scratch.path()), expected);
}

TEST_F(CRegistryValueStoreTest, StoredValuesLoadBackAsTheirKindAndAcrossKinds) {
    P<IValueStore> store = openUri(scratch.uri(), ValueStoreMode::kReadWrite);
    store->storeBool(String("flag"), true);
    store->storeInt(String("seven"), 7);
    // Minus two to the power of 40 does not fit in 32 bits, so a store or load that cut the number
    // would show.
    store->storeInt64(String("big"), -(1LL << 40));
    store->storeDouble(String("half"), 0.5);
    store->storeString(String("text"), String(L"\u00e4\U0001F600"));

    // A bool is kept as a REG_DWORD of 1 or 0, so it loads as an int, and any int other than zero
    // loads as true.
    EXPECT_EQ(store->loadInt(String("flag"), 0), 1);
    EXPECT_TRUE(store->loadBool(String("seven"), false));
    EXPECT_EQ(store->loadInt64(String("big"), 0), -(1LL << 40));
    EXPECT_EQ(store->loadDouble(String("half"), 0), 0.5);
    EXPECT_EQ(wideText(store->loadString(String("text"), String())), L"\u00e4\U0001F600");
    // A double is kept as 8 bytes of REG_BINARY, so it can be read as a block too.
    EXPECT_EQ(bytesOf(*store->loadBinary(String("half"), nullptr)),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    // A stored int is too short for a 64-bit load; a 64-bit int too long for an int.
    bool found = true;
    EXPECT_EQ(store->loadInt64(String("seven"), 9, &found), 9);
    EXPECT_FALSE(found);
    EXPECT_EQ(failureOf([&] { store->loadInt(String("big"), 0); }), "ERROR_MORE_DATA");

    store->storeString(String("empty"), String(""));
    found = false;
    // The flag is what separates a stored empty text from a missing value; the fallback must not
    // replace it.
    EXPECT_EQ(wideText(store->loadString(String("empty"), String("fallback"), &found)), L"");
    EXPECT_TRUE(found);
}

TEST_F(CRegistryValueStoreTest, LoadBinaryReadsBinaryValuesOfAnySizeElseGivesTheDefaultItself) {
    ScratchRegistryKey::setRaw(scratch.key(), L"three", REG_BINARY, {1, 2, 3});
    ScratchRegistryKey::setRaw(scratch.key(), L"none", REG_BINARY, {});
    ScratchRegistryKey::setString(scratch.key(), L"text", L"abc");
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    P<IMemoryBlock> fallback = CMemoryBlock::create(1, "x");

    bool found = false;
    EXPECT_EQ(bytesOf(*store.loadBinary(String("THREE"), fallback, &found)), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(found);
    found = false;
    // A value without bytes is found and gives a block of size 0, neither null nor the fallback.
    P<IMemoryBlock> empty = store.loadBinary(String("none"), fallback, &found);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty, fallback);
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_TRUE(found);
    for (const wchar_t* name : {L"text", L"missing"}) {
        SCOPED_TRACE(name);
        found = true;
        // Compares the pointers: the caller gets back the very object passed in, not an equal
        // copy.
        EXPECT_EQ(store.loadBinary(String(name), fallback, &found), fallback);
        EXPECT_FALSE(found);
    }
    EXPECT_EQ(store.loadBinary(String("missing"), nullptr), nullptr);
}

TEST_F(CRegistryValueStoreTest, ValueNamesListValuesOnlyWithTheDefaultValueAsEmptyName) {
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kReadWrite);
    EXPECT_TRUE(enumeratedTexts(store.getValueNames()).empty());

    scratch.createSubKey(L"key, not value");
    // 300 characters are more than the 255 a key name can have, so a listing with a buffer of that
    // size would lose this name.
    std::wstring longName(300, L'n');
    for (const std::wstring& name : {std::wstring(L"b"), std::wstring(L"A"), longName})
        store.storeInt(stringOf(name), 1);
    std::vector<std::wstring> names = enumeratedTexts(store.getValueNames());
    // Value names are compared sorted, as the test relies on no order for them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"b", longName}));

    store.storeString(String(""), String("default value"));
    names = enumeratedTexts(store.getValueNames());
    EXPECT_NE(std::find(names.begin(), names.end(), L""), names.end());
    EXPECT_TRUE(store.hasValue(String(nullptr)));
    EXPECT_EQ(wideText(store.loadString(String(nullptr), String())), L"default value");
}

TEST_F(CRegistryValueStoreTest, SubStoresAreTestedCreatedAndRemovedWithTheirWholeBranch) {
    ScratchRegistryKey::setDword(scratch.key(), L"value", 1);
    P<IValueStore> store = openUri(scratch.uri(), ValueStoreMode::kReadWrite);
    EXPECT_FALSE(store->hasSubValueStore(String("outer")));

    P<IValueStore> inner = store->openSubValueStore(String("outer\\inner"), ValueStoreMode::kReadWrite);
    ASSERT_NE(inner, nullptr);
    // Stored two levels down, so that the removal later has to clear a branch with both values and
    // sub-keys in it.
    inner->storeInt(String("deep"), 5);
    // The store returned is dropped at once; opening it for writing is enough to create the key.
    inner->openSubValueStore(String("deeper"), ValueStoreMode::kWrite);
    EXPECT_TRUE(store->hasSubValueStore(String("OUTER")));
    EXPECT_TRUE(store->hasSubValueStore(String("outer\\inner")));
    EXPECT_FALSE(store->hasSubValueStore(String("value")));
    // Windows finishes deleting a key only when its last handle is closed, so the handle is given
    // up before the removal is checked.
    inner = nullptr;

    store->removeSubValueStore(String("Outer"));
    EXPECT_FALSE(keyExists(scratch.path() + L"\\outer"));
    EXPECT_TRUE(store->hasValue(String("value")));
    // Removing what is not there is an error, unlike loading it, which gives a default.
    EXPECT_EQ(failureOf([&] { store->removeSubValueStore(String("outer")); }), "file not found");

    // No name names this store's own key, which keeps everything in it.
    store->openSubValueStore(String("kept"), ValueStoreMode::kWrite);
    // For RegDeleteTreeW a null sub-key name means the contents of the open key itself, so such
    // names must be refused before anything is deleted. The checks after the loop confirm that
    // both the sub-key and the value remain.
    for (const String& name : {String(""), String(nullptr)})
        EXPECT_EQ(failureOf([&] { store->removeSubValueStore(name); }), "invalid argument");
    EXPECT_TRUE(store->hasSubValueStore(String("kept")));
    EXPECT_TRUE(store->hasValue(String("value")));

    store->removeValue(String("VALUE"));
    EXPECT_FALSE(store->hasValue(String("value")));
    EXPECT_EQ(failureOf([&] { store->removeValue(String("value")); }), "file not found");
}

// The key is opened with just the rights of its mode, and Windows refuses the rest. A store opened
// for writing only cannot load, and reports that as ERROR_ACCESS_DENIED instead of giving the
// default.
TEST_F(CRegistryValueStoreTest, TheModeChoosesTheKeysAccessRights) {
    ScratchRegistryKey::setDword(scratch.key(), L"number", 4);
    struct Case {
        uint32_t mode;
        const char* load;
        const char* store;
    } const cases[] = {
        {ValueStoreMode::kRead, "none", "ERROR_ACCESS_DENIED"},
        {ValueStoreMode::kWrite, "ERROR_ACCESS_DENIED", "none"},
        {ValueStoreMode::kReadWrite, "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CRegistryValueStore store(HKEY_CURRENT_USER, path(), c.mode);
        EXPECT_EQ(store.getMode(), c.mode);
        EXPECT_EQ(failureOf([&] { store.loadInt(String("number"), 0); }), c.load);
        EXPECT_EQ(failureOf([&] { store.storeInt(String("number"), 4); }), c.store);
    }
}

TEST_F(CRegistryValueStoreTest, StoreWithoutKeyAnswersDefaultsAndRefusesChanges) {
    P<IValueStore> store = openUri(scratch.uri(L"missing"), ValueStoreMode::kRead);
    ASSERT_NE(store, nullptr);
    bool found = true;
    EXPECT_EQ(store->loadInt64(String("name"), 3, &found), 3);
    EXPECT_FALSE(found);
    // The default is true here, so a plain false for "no key" would fail.
    EXPECT_TRUE(store->loadBool(String("name"), true));
    EXPECT_EQ(store->loadDouble(String("name"), 1.5), 1.5);
    EXPECT_EQ(store->loadBinary(String("name"), nullptr), nullptr);
    EXPECT_FALSE(store->hasSubValueStore(String("name")));
    EXPECT_TRUE(enumeratedTexts(store->getValueNames()).empty());

    // Every store method fails with ERROR_ACCESS_DENIED when there is no key, so no value is lost
    // silently.
    std::vector<std::function<void()>> changes = {
        [&] { store->storeString(String("name"), String("text")); },
        [&] { store->storeInt(String("name"), 1); },
        [&] { store->storeInt64(String("name"), 1); },
        [&] { store->storeBool(String("name"), true); },
        [&] { store->storeDouble(String("name"), 1); },
        [&] { store->storeBinary(String("name"), *CMemoryBlock::create(1, "x")); },
        [&] { store->storeBinary(String("name"), "x", 1); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(failureOf(changes[i]), "ERROR_ACCESS_DENIED");
    }
    // Removing differs from storing: without a key there is nothing to find, so the error is "file
    // not found".
    EXPECT_EQ(failureOf([&] { store->removeValue(String("name")); }), "file not found");
    EXPECT_EQ(failureOf([&] { store->removeSubValueStore(String("name")); }), "file not found");

    auto record = std::make_shared<CRecordingStore::Record>();
    CRecordingStore target(record, {});
    // Copying from a store without a key is no error and makes no call on the target that would
    // leave a record.
    store->assignTo(target);
    EXPECT_TRUE(record->empty());
    EXPECT_FALSE(keyExists(scratch.path() + L"\\missing"));
}

TEST_F(CRegistryValueStoreTest, SaveAndReloadDoNothingWhileWholeDocumentsAreNotOffered) {
    P<IValueStore> store = openUri(scratch.uri(), ValueStoreMode::kReadWrite);
    store->storeInt(String("number"), 1);
    store->save();
    // Written past the store. The 2 loaded below shows that a load reads the registry each time
    // and that save and reload keep no older copy.
    ScratchRegistryKey::setDword(scratch.key(), L"number", 2);
    store->reload();
    EXPECT_EQ(store->loadInt(String("number"), 0), 2);

    P<CMemoryIOStream> stream = CMemoryIOStream::create();
    // load and store on a stream must raise an error and not return quietly, since a caller would
    // otherwise take the document as read or written.
    for (auto& c : {std::make_pair("load", std::function<void()>([&] { store->load(*stream); })),
                    std::make_pair("store", std::function<void()>([&] { store->store(*stream); }))}) {
        SCOPED_TRACE(c.first);
        try {
            c.second();
            ADD_FAILURE() << "no failure";
        } catch (const CMethodNotImplementedError& e) {
            std::wstring message = wideText(e.getMessage());
            // The message has to name the class and the method called. The method's name is plain
            // ASCII, so widening it character by character is exact.
            EXPECT_NE(message.find(L"CRegistryValueStore::" + std::wstring(c.first, c.first + strlen(c.first))),
                      std::wstring::npos)
                << std::string(message.begin(), message.end());
        }
    }
}

// The source tree of the copies: one value of each registry type, some too
// short to load as their kind, and sub-keys two levels deep.
class CRegistryValueStoreCopyTest : public CRegistryValueStoreTest {
protected:
    // Builds 13 values, of which a copy can carry 8. The one-byte text, the three-byte int and the
    // one-byte int64 are too short to load, and REG_MULTI_SZ and REG_NONE have no matching kind. A
    // value added here changes the expected results of both copy tests.
    void SetUp() override {
        HKEY source = scratch.createSubKey(L"source");
        ScratchRegistryKey::setString(source, L"text", L"hello");
        ScratchRegistryKey::setRaw(source, L"unterminated", REG_SZ, unitsOf(L"abc"));
        ScratchRegistryKey::setRaw(source, L"short text", REG_SZ, {'x'});
        ScratchRegistryKey::setDword(source, L"int", 7);
        ScratchRegistryKey::setRaw(source, L"short int", REG_DWORD, {1, 2, 3});
        ScratchRegistryKey::setRaw(source, L"int64", REG_QWORD, bytesOf<int64_t>(-3));
        ScratchRegistryKey::setRaw(source, L"short int64", REG_QWORD, {1});
        ScratchRegistryKey::setRaw(source, L"double", REG_BINARY, bytesOf(0.5));
        ScratchRegistryKey::setRaw(source, L"no bytes", REG_BINARY, {});
        ScratchRegistryKey::setRaw(source, L"expandable", REG_EXPAND_SZ, unitsOf(std::wstring(L"%TEMP%\\x", 9)));
        // The most significant byte comes first: 0 0 1 2 is 0x102, or 258.
        ScratchRegistryKey::setRaw(source, L"big endian", REG_DWORD_BIG_ENDIAN, {0, 0, 1, 2});
        ScratchRegistryKey::setRaw(source, L"list", REG_MULTI_SZ, unitsOf(std::wstring(L"a\0b\0\0", 5)));
        ScratchRegistryKey::setRaw(source, L"none", REG_NONE, {1});
        ScratchRegistryKey::setString(scratch.createSubKey(L"source\\child"), L"name", L"child text");
        ScratchRegistryKey::setDword(scratch.createSubKey(L"source\\child\\grandchild"), L"number", 9);
        // A key without values or sub-keys, to show whether a copy carries the key itself.
        scratch.createSubKey(L"source\\empty");
    }
};

TEST_F(CRegistryValueStoreCopyTest, AssignToAnotherRegistryStoreReproducesTheTree) {
    HKEY targetKey = scratch.createSubKey(L"target");
    // Not present in the source, so it shows that a copy adds to the target and does not clear it
    // first.
    ScratchRegistryKey::setString(targetKey, L"kept", L"old");
    // Equal to the source's "int" but for case: the copy must replace text with number while this
    // spelling stays.
    ScratchRegistryKey::setString(targetKey, L"INT", L"replaced");

    P<IValueStore> source = openUri(scratch.uri(L"source"), ValueStoreMode::kRead);
    // Opened for writing only, so a copy that tried to load from its target would fail.
    P<IValueStore> target = openUri(scratch.uri(L"target"), ValueStoreMode::kWrite);
    source->assignTo(*target);

    // Values pass through the store's kinds and lose their exact registry type: the expandable
    // text arrives as REG_SZ with %TEMP% still unexpanded, the big-endian number as an ordinary
    // REG_DWORD, and the unterminated text gains its NUL. The five values that cannot be loaded
    // are absent and raise no error.
    std::map<std::wstring, RawValue> expected = {
        {L"kept", textValue(REG_SZ, L"old")},
        {L"INT", RawValue{REG_DWORD, bytesOf<uint32_t>(7)}},
        {L"text", textValue(REG_SZ, L"hello")},
        {L"unterminated", textValue(REG_SZ, L"abc")},
        {L"int64", RawValue{REG_QWORD, bytesOf<int64_t>(-3)}},
        {L"double", RawValue{REG_BINARY, bytesOf(0.5)}},
        {L"no bytes", RawValue{REG_BINARY, {}}},
        {L"expandable", textValue(REG_SZ, L"%TEMP%\\x")},
        {L"big endian", RawValue{REG_DWORD, bytesOf<uint32_t>(0x102)}},
        {L"child\\", RawValue{REG_NONE, {}}},
        {L"child\\name", textValue(REG_SZ, L"child text")},
        {L"child\\grandchild\\", RawValue{REG_NONE, {}}},
        {L"child\\grandchild\\number", RawValue{REG_DWORD, bytesOf<uint32_t>(9)}},
        {L"empty\\", RawValue{REG_NONE, {}}},
    };
    EXPECT_EQ(treeOf(scratch.path() + L"\\target"), expected);
}

TEST_F(CRegistryValueStoreCopyTest, AssignToAnyStoreCopiesValuesFirstAndSkipsSubStoresEitherSideLacks) {
    auto record = std::make_shared<CRecordingStore::Record>();
    CRecordingStore target(record, {L"empty"});
    // "child" is still listed by this source but cannot be opened, while the recording target
    // refuses "empty"; one copy thus meets a gap on either side.
    CVanishingSubKeyStore source(HKEY_CURRENT_USER, path(L"source"), L"child");
    // Sorted before "child" and "empty", and the only sub-store that can be copied in full.
    ScratchRegistryKey::setDword(scratch.createSubKey(L"source\\after"), L"number", 2);
    // Lies below the refused sub-store. Any line naming "below" or "lost" would mean that the copy
    // went on without a target.
    ScratchRegistryKey::setDword(scratch.createSubKey(L"source\\empty\\below"), L"lost", 1);
    source.assignTo(target);

    // 8 values of the top level and 3 lines for the sub-stores. The test must stop here if the
    // count differs, because the ranges below assume it.
    ASSERT_EQ(record->size(), 11u);
    std::vector<std::wstring> values(record->begin(), record->begin() + 8);
    // The 8 values are sorted as their order is not part of the check; the lines after them are
    // compared in the order recorded.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::wstring>{
                          L"big endian = int 258",
                          L"double = block 0 0 0 0 0 0 224 63",
                          L"expandable = text %TEMP%\\x",
                          L"int = int 7",
                          L"int64 = int64 -3",
                          L"no bytes = block",
                          L"text = text hello",
                          L"unterminated = text abc",
                      }));
    // The vanished "child" is never asked of the target; the refused "empty" copies nothing.
    EXPECT_EQ(std::vector<std::wstring>(record->begin() + 8, record->end()),
              (std::vector<std::wstring>{L"open after mode 2", L"after\\number = int 2", L"open empty mode 2"}));
}

} // namespace
