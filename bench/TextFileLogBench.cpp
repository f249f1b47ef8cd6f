// KIVO_createTextFileLog through kivo.dll with a thousand million backups
// kept and three files there (the log and backups 0 and 5), against the same
// moves done with the system directly: three CopyFileW calls and the new
// log's CreateFileW. Each run first empties the folder and writes the three
// files afresh, so that every run finds the same folder.
#include "Bench.h"

#include "kivo/kivo.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

const wchar_t* const kExisting[] = {L"app.log", L"app.log.0", L"app.log.5"};

struct LogFolder {
    LogFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"kivo-bench-log-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path.c_str(), nullptr);
        wchar_t* text = KIVO_NativePathToUri(file(L"app.log").c_str());
        uri = text;
        KIVO_freeWideString(text);
        std::atexit([] {
            folder().empty();
            RemoveDirectoryW(folder().path.c_str());
        });
    }

    static LogFolder& folder() {
        static LogFolder instance;
        return instance;
    }

    std::wstring file(const wchar_t* name) const { return path + L"\\" + name; }

    void empty() const {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW(file(L"*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do
            DeleteFileW(file(entry.cFileName).c_str());
        while (FindNextFileW(search, &entry));
        FindClose(search);
    }

    // Only the three files, whatever the run before left.
    void reset() const {
        empty();
        for (const wchar_t* name : kExisting) {
            HANDLE handle = CreateFileW(file(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            WriteFile(handle, name, 8, &written, nullptr);
            CloseHandle(handle);
        }
    }

    std::wstring path;
    std::wstring uri;
};

KIVO_BENCHMARK({"text-file log keeping 10^9 backups, 3 there", "CopyFileW x3, CreateFileW",
    [] {
        const LogFolder& folder = LogFolder::folder();
        folder.reset();
        KIVO_HANDLE log = KIVO_createTextFileLog(folder.uri.c_str(), nullptr, L".", 1000000000, 0);
        bench::keep(log);
        KIVO_IBase_Release(log);
    },
    [] {
        const LogFolder& folder = LogFolder::folder();
        folder.reset();
        CopyFileW(folder.file(L"app.log.5").c_str(), folder.file(L"app.log.6").c_str(), FALSE);
        CopyFileW(folder.file(L"app.log.0").c_str(), folder.file(L"app.log.1").c_str(), FALSE);
        CopyFileW(folder.file(L"app.log").c_str(), folder.file(L"app.log.0").c_str(), FALSE);
        HANDLE log = CreateFileW(folder.file(L"app.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(log);
    }});

} // namespace
