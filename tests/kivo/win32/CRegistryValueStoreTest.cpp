#include "kivo/win32/CRegistryValueStore.h"

#include "kivo/CError.h"
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IValueStoreManager.h"
#include "kivo/ValueStoreMode.h"
#include "kivo/win32/CRegistryValueStoreFactory.h"
#include "kivo/win32/Win32Error.h"

#include "kivo/TestText.h"
#include "kivo/win32/ScratchRegistryKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::ScratchRegistryKey;
using kivo::test::wideText;
using kivo::win32::CRegistryValueStore;
using kivo::win32::CRegistryValueStoreFactory;

namespace {

std::vector<uint8_t> unitsOf(const std::wstring& text) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return std::vector<uint8_t>(bytes, bytes + text.size() * sizeof(wchar_t));
}

std::vector<std::wstring> namesOf(const P<IConstEnum>& names) {
    std::vector<std::wstring> result;
    while (names->hasMore()) {
        PC<IBase> name = names->next();
        EXPECT_NE(cast<IString>(name.get()), nullptr);
        result.push_back(wideText(String(cast<IString>(name.get()))));
    }
    return result;
}

bool keyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class CRegistryValueStoreTest : public ::testing::Test {
protected:
    // The scratch key itself or a key below it, as the platform services open one.
    String path(const std::wstring& below = std::wstring()) {
        m_paths.push_back(scratch.path() + (below.empty() ? L"" : L"\\" + below));
        return String::fromWChar(m_paths.back().c_str());
    }
    P<IValueStore> openUri(const std::wstring& text, uint32_t mode) {
        return CRegistryValueStoreFactory().open(*CURI::create(String::fromWChar(text.c_str())), mode);
    }

    ScratchRegistryKey scratch;

private:
    std::vector<std::wstring> m_paths;
};

TEST_F(CRegistryValueStoreTest, LoadStringReadsPlainStringValuesOnly) {
    HKEY key = scratch.key();
    ScratchRegistryKey::setString(key, L"terminated", L"text");
    ScratchRegistryKey::setRaw(key, L"unterminated", REG_SZ, unitsOf(L"text"));
    ScratchRegistryKey::setRaw(key, L"nul only", REG_SZ, unitsOf(std::wstring(1, L'\0')));
    ScratchRegistryKey::setRaw(key, L"one unit", REG_SZ, unitsOf(L"A"));
    ScratchRegistryKey::setRaw(key, L"odd bytes", REG_SZ, {'a', 0, 'b', 0, 'c'});
    ScratchRegistryKey::setRaw(key, L"zero bytes", REG_SZ, {});
    ScratchRegistryKey::setRaw(key, L"one byte", REG_SZ, {'a'});
    ScratchRegistryKey::setDword(key, L"dword", 7);
    ScratchRegistryKey::setRaw(key, L"expandable", REG_EXPAND_SZ, unitsOf(std::wstring(L"%TEMP%", 7)));
    ScratchRegistryKey::setString(key, L"", L"default value");

    struct Case {
        const wchar_t* name;
        const wchar_t* expected;
        bool found;
    } const cases[] = {
        {L"terminated", L"text", true},
        {L"TERMINATED", L"text", true},
        {L"unterminated", L"text", true},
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
        bool found = !c.found;
        EXPECT_EQ(wideText(store.loadString(String(c.name), String("fallback"), &found)), c.expected);
        EXPECT_EQ(found, c.found);
    }
    EXPECT_EQ(wideText(store.loadString(String(nullptr), String("fallback"))), L"default value");
}

TEST_F(CRegistryValueStoreTest, LoadIntReadsFourByteDwordsAndRaisesForLongerValues) {
    HKEY key = scratch.key();
    ScratchRegistryKey::setDword(key, L"seven", 7);
    ScratchRegistryKey::setDword(key, L"all bits", 0xFFFFFFFF);
    ScratchRegistryKey::setRaw(key, L"short dword", REG_DWORD, {1, 0, 0});
    ScratchRegistryKey::setRaw(key, L"short string", REG_SZ, unitsOf(std::wstring(L"a", 2)));
    ScratchRegistryKey::setRaw(key, L"four binary bytes", REG_BINARY, {1, 0, 0, 0});
    ScratchRegistryKey::setRaw(key, L"long dword", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0});
    ScratchRegistryKey::setRaw(key, L"qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0});
    ScratchRegistryKey::setString(key, L"long string", L"hello");

    struct Case {
        const wchar_t* name;
        int32_t expected;
        bool found;
    } const cases[] = {
        {L"seven", 7, true},
        {L"SEVEN", 7, true},
        {L"all bits", -1, true},
        {L"short dword", 42, false},
        {L"short string", 42, false},
        {L"four binary bytes", 42, false},
        {L"missing", 42, false},
    };
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = !c.found;
        EXPECT_EQ(store.loadInt(String(c.name), 42, &found), c.expected);
        EXPECT_EQ(found, c.found);
    }
    for (const wchar_t* name : {L"long dword", L"qword", L"long string"}) {
        SCOPED_TRACE(name);
        try {
            store.loadInt(String(name), 42);
            ADD_FAILURE() << "no failure";
        } catch (const CError& e) {
            EXPECT_EQ(wideText(e.getMessage()), wideText(win32::getWin32ErrorText(ERROR_MORE_DATA)));
        }
    }
}

TEST_F(CRegistryValueStoreTest, HasValueIgnoresTypeAndCase) {
    ScratchRegistryKey::setDword(scratch.key(), L"Number", 1);
    ScratchRegistryKey::setRaw(scratch.key(), L"Empty", REG_NONE, {});
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    EXPECT_TRUE(store.hasValue(String("number")));
    EXPECT_TRUE(store.hasValue(String("Empty")));
    EXPECT_FALSE(store.hasValue(String("Other")));
    // The key's default value is the empty name; it is not set here.
    EXPECT_FALSE(store.hasValue(String()));
}

TEST_F(CRegistryValueStoreTest, SubStoreNamesComeInTheRegistrysOrder) {
    for (const wchar_t* name : {L"b", L"0010", L"C", L"a", L"0002"})
        scratch.createSubKey(name);
    ScratchRegistryKey::setDword(scratch.key(), L"value, not key", 1);
    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    EXPECT_EQ(namesOf(store.getSubValueStoreNames()),
              (std::vector<std::wstring>{L"0002", L"0010", L"a", L"b", L"C"}));

    CRegistryValueStore empty(HKEY_CURRENT_USER, path(L"a"), ValueStoreMode::kRead);
    EXPECT_TRUE(namesOf(empty.getSubValueStoreNames()).empty());
}

TEST_F(CRegistryValueStoreTest, SubStoreOfAMissingKeyOpensOnlyWithWriteAccess) {
    ScratchRegistryKey::setString(scratch.createSubKey(L"child"), L"name", L"child value");
    P<CRegistryValueStore> parent = make<CRegistryValueStore>(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);

    P<IValueStore> child = parent->openSubValueStore(String("CHILD"), ValueStoreMode::kRead);
    ASSERT_NE(child, nullptr);
    parent = nullptr;  // the sub-store has a key handle of its own
    EXPECT_EQ(wideText(child->loadString(String("name"), String())), L"child value");

    CRegistryValueStore store(HKEY_CURRENT_USER, path(), ValueStoreMode::kRead);
    EXPECT_EQ(store.openSubValueStore(String("missing"), ValueStoreMode::kRead), nullptr);
    EXPECT_FALSE(keyExists(scratch.path() + L"\\missing"));

    EXPECT_NE(store.openSubValueStore(String("made\\two levels"), ValueStoreMode::kReadWrite), nullptr);
    EXPECT_TRUE(keyExists(scratch.path() + L"\\made\\two levels"));
}

TEST_F(CRegistryValueStoreTest, MissingKeyOpenedForReadingGivesStoreWithoutKey) {
    CRegistryValueStore store(HKEY_CURRENT_USER, path(L"missing\\deeper"), ValueStoreMode::kRead);
    bool found = true;
    EXPECT_EQ(wideText(store.loadString(String("name"), String("fallback"), &found)), L"fallback");
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(store.loadInt(String("name"), 5, &found), 5);
    EXPECT_FALSE(found);
    EXPECT_FALSE(store.hasValue(String("name")));
    EXPECT_TRUE(namesOf(store.getSubValueStoreNames()).empty());
    EXPECT_EQ(store.openSubValueStore(String("child"), ValueStoreMode::kReadWrite), nullptr);
    EXPECT_FALSE(keyExists(scratch.path() + L"\\missing"));
}

TEST_F(CRegistryValueStoreTest, WriteAccessCreatesTheKeyWithItsParents) {
    CRegistryValueStore store(HKEY_CURRENT_USER, path(L"one\\two\\three"), ValueStoreMode::kWrite);
    EXPECT_TRUE(keyExists(scratch.path() + L"\\one\\two\\three"));
}

TEST_F(CRegistryValueStoreTest, OtherFailuresToOpenRaiseTheWindowsError) {
    HKEY closed = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, scratch.path().c_str(), 0, KEY_READ, &closed);
    RegCloseKey(closed);
    try {
        CRegistryValueStore store(closed, String("child"), ValueStoreMode::kRead);
        ADD_FAILURE() << "opened";
    } catch (const CError& e) {
        EXPECT_EQ(wideText(e.getMessage()), wideText(win32::getWin32ErrorText(ERROR_INVALID_HANDLE)));
    }
}

TEST_F(CRegistryValueStoreTest, FactoryOpensRegistryUrisOnly) {
    ScratchRegistryKey::setString(scratch.createSubKey(L"with space"), L"name", L"found");

    P<IValueStore> store = openUri(scratch.uri(L"with%20space"), ValueStoreMode::kRead);
    ASSERT_NE(cast<CRegistryValueStore>(store.get()), nullptr);
    EXPECT_EQ(wideText(store->loadString(String("name"), String())), L"found");

    std::wstring upper = L"REGISTRY" + scratch.uri(L"with space").substr(8);
    EXPECT_EQ(wideText(openUri(upper, ValueStoreMode::kRead)->loadString(String("name"), String())), L"found");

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

    EXPECT_NE(openUri(scratch.uri(L"made/below"), ValueStoreMode::kReadWrite), nullptr);
    EXPECT_TRUE(keyExists(scratch.path() + L"\\made\\below"));
}

TEST_F(CRegistryValueStoreTest, FactoryOpensTheBaseKeyItselfWithoutKeyPath) {
    P<IValueStore> store = openUri(L"registry:HKEY_CURRENT_USER", ValueStoreMode::kRead);
    ASSERT_NE(store, nullptr);
    std::vector<std::wstring> names = namesOf(store->getSubValueStoreNames());
    EXPECT_NE(std::find(names.begin(), names.end(), L"Software"), names.end());
}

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
    P<IValueStore> store = openValueStore(*CURI::create(String::fromWChar(scratch.uri().c_str())), ValueStoreMode::kRead);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->loadInt(String("number"), 0), 12);
    // The JSON factory serves no file yet.
    EXPECT_EQ(openValueStore(*CURI::create(String("file:///C:/settings.json")), ValueStoreMode::kRead), nullptr);
}

} // namespace
