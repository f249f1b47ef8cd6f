// The test_parsing files of JSONTestSuite, which are not part of the project:
// they are looked for in KIVO_JSON_TEST_SUITE_DIR, and the tests that read
// them skip when there are none.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {

// The folder of the files, as a Windows path.
inline std::wstring jsonTestSuiteFolder() {
    std::string folder = KIVO_JSON_TEST_SUITE_DIR;
    std::wstring path(folder.begin(), folder.end());
    // Under Wine a Unix path is named through Wine's own conversion.
    using DosName = wchar_t*(CDECL*)(const char*);
    auto dosName = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (dosName && !folder.empty() && folder[0] == '/') {
        if (wchar_t* converted = dosName(folder.c_str())) {
            path = converted;
            HeapFree(GetProcessHeap(), 0, converted);
        }
    }
    return path;
}

// The names of the files that match pattern ("y_*.json").
inline std::vector<std::wstring> jsonTestSuiteFiles(const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((jsonTestSuiteFolder() + L"\\" + pattern).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            names.push_back(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return names;
}

// The bytes of one of the files.
inline std::string jsonTestSuiteBytes(const std::wstring& name) {
    std::string bytes;
    HANDLE file = CreateFileW((jsonTestSuiteFolder() + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr))
        read = 0;
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

} // namespace test
} // namespace kivo
