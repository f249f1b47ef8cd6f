// A fresh folder under the temporary folder for one test, removed with
// everything in it when the test ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kivo {
namespace test {

class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static LONG counter = 0;
        for (;;) {
            m_path = std::wstring(temp) + L"kivo-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(InterlockedIncrement(&counter));
            if (CreateDirectoryW(m_path.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    ~ScratchFolder() { removeTree(L"\\\\?\\" + m_path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& path() const { return m_path; }
    // The native path of a file in the folder.
    std::wstring file(const std::wstring& name) const { return m_path + L"\\" + name; }

    // Writes the bytes to a file of the folder and returns its native path.
    std::wstring write(const std::wstring& name, const std::vector<uint8_t>& bytes) const {
        std::wstring path = file(name);
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (!bytes.empty())
            WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(handle);
        return path;
    }

    // The bytes of a file, empty when it cannot be read.
    static std::vector<uint8_t> read(const std::wstring& path) {
        std::vector<uint8_t> bytes;
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return bytes;
        uint8_t chunk[4096];
        DWORD n = 0;
        while (ReadFile(handle, chunk, sizeof chunk, &n, nullptr) && n > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        CloseHandle(handle);
        return bytes;
    }

    static bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The names of the folder's entries, in the order the system lists them.
    std::vector<std::wstring> names() const { return namesIn(m_path); }

    // The names of the entries of any folder, likewise.
    static std::vector<std::wstring> namesIn(const std::wstring& folder) {
        std::vector<std::wstring> found;
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return found;
        do {
            std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..")
                found.push_back(name);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
        return found;
    }

private:
    // Through long-path names, so that trees deeper than MAX_PATH go too;
    // links are removed, never followed.
    static void removeTree(const std::wstring& folder) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                std::wstring path = folder + L"\\" + name;
                bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (isFolder && !isLink)
                    removeTree(path);
                else if (isFolder)
                    RemoveDirectoryW(path.c_str());
                else
                    DeleteFileW(path.c_str());
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring m_path;
};

} // namespace test
} // namespace kivo
