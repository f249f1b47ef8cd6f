// A fresh key under HKEY_CURRENT_USER\Software\kivo-tests for one test,
// removed with everything below it when the test ends. Values are written
// with the registry's own calls, byte for byte, so that tests can build the
// odd values other programs leave behind.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kivo {
namespace test {

class ScratchRegistryKey {
public:
    ScratchRegistryKey() {
        static LONG counter = 0;
        m_path = L"Software\\kivo-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(InterlockedIncrement(&counter));
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    }
    ~ScratchRegistryKey() {
        for (HKEY key : m_opened)
            RegCloseKey(key);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        // Goes only once no other test's key is left in it.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\kivo-tests");
    }
    ScratchRegistryKey(const ScratchRegistryKey&) = delete;
    ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

    // The key's path below HKEY_CURRENT_USER, "\" separated.
    const std::wstring& path() const { return m_path; }
    // The "registry:" URI text of the key or of a key below it ("a/b").
    std::wstring uri(const std::wstring& below = std::wstring()) const {
        std::wstring text = L"registry:HKEY_CURRENT_USER/" + m_path + (below.empty() ? L"" : L"\\" + below);
        for (wchar_t& c : text) {
            if (c == L'\\')
                c = L'/';
        }
        return text;
    }
    HKEY key() const { return m_key; }

    // The sub-key, created with its parents; the scratch key closes it.
    HKEY createSubKey(const std::wstring& name) const {
        HKEY key = nullptr;
        RegCreateKeyExW(m_key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        m_opened.push_back(key);
        return key;
    }

    // A REG_SZ with its terminating NUL.
    static void setString(HKEY key, const std::wstring& name, const std::wstring& text) {
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static void setDword(HKEY key, const std::wstring& name, uint32_t value) {
        setRaw(key, name, REG_DWORD, std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&value),
                                                          reinterpret_cast<uint8_t*>(&value) + 4));
    }
    // Exactly these bytes: RegSetValueExW may add a NUL to a REG_SZ that
    // lacks one, NtSetValueKey stores what it is given.
    static void setRaw(HKEY key, const std::wstring& name, DWORD type, const std::vector<uint8_t>& bytes) {
        using SetValueKey = LONG(NTAPI*)(HANDLE, PUNICODE_STRING, ULONG, ULONG, PVOID, ULONG);
        static SetValueKey setValueKey = reinterpret_cast<SetValueKey>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetValueKey")));
        UNICODE_STRING unicodeName;
        unicodeName.Buffer = const_cast<wchar_t*>(name.c_str());
        unicodeName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
        unicodeName.MaximumLength = unicodeName.Length;
        std::vector<uint8_t> data(bytes);
        setValueKey(key, &unicodeName, 0, type, data.empty() ? nullptr : data.data(),
                    static_cast<ULONG>(data.size()));
    }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
    // The sub-keys handed out, closed before the tree goes.
    mutable std::vector<HKEY> m_opened;
};

} // namespace test
} // namespace kivo
