// File types of the test's own: extension keys under HKEY_CLASSES_ROOT (where
// Wine's association functions look; HKCU\Software\Classes they do not see),
// each pointing at a class key with the friendly type name and, when given,
// a DefaultIcon and a shell\open\command. Removed when the test ends.
//
// While one exists the test holds a mutex shared by every test process of the
// prefix, so that no other test adds or removes extension keys under an
// enumeration of HKEY_CLASSES_ROOT.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {

class ScratchFileTypes {
public:
    ScratchFileTypes() : m_lock(CreateMutexW(nullptr, FALSE, L"kivo-tests-classes-root")) {
        // An abandoned mutex (a test that crashed) is owned all the same.
        WaitForSingleObject(m_lock, INFINITE);
    }
    ~ScratchFileTypes() {
        for (const std::wstring& key : m_keys)
            RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        ReleaseMutex(m_lock);
        CloseHandle(m_lock);
    }
    ScratchFileTypes(const ScratchFileTypes&) = delete;
    ScratchFileTypes& operator=(const ScratchFileTypes&) = delete;

    // An extension of this process that no other test process uses:
    // ".kivo" followed by the tag and the process id, in lower case.
    static std::wstring extension(const std::wstring& tag) {
        return L".kivo" + tag + std::to_wstring(GetCurrentProcessId());
    }
    // Registers the extension with a class named after it; icon is a
    // DefaultIcon text ("path,index"), command a shell\open\command text.
    void add(const std::wstring& extension, const std::wstring& typeName, const std::wstring& icon = std::wstring(),
             const std::wstring& command = std::wstring()) {
        const std::wstring progId = L"kivotests" + extension.substr(1) + L"file";
        m_keys.push_back(extension);
        m_keys.push_back(progId);
        setDefault(extension, progId);
        setDefault(progId, typeName);
        if (!icon.empty())
            setDefault(progId + L"\\DefaultIcon", icon);
        if (!command.empty())
            setDefault(progId + L"\\shell\\open\\command", command);
    }

private:
    static void setDefault(const std::wstring& path, const std::wstring& text) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    HANDLE m_lock;
    std::vector<std::wstring> m_keys;
};

} // namespace test
} // namespace kivo
