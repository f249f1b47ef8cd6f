// KIVO_createTextFileLog through kivo.dll with a thousand million backups
// kept and three files there (the log and backups 0 and 5), against the same
// moves done with the system directly: three CopyFileW calls and the new
// log's CreateFileW. Both runs write the three files afresh first, so that
// each run finds the same folder.
#include "Bench.h"

#include "kivo/kivo.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

const wchar_t* const kNames[] = {L"app.log", L"app.log.0", L"app.log.5", L"app.log.1", L"app.log.6"};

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
            for (const wchar_t* name : kNames)
                DeleteFileW(folder().file(name).c_str());
            RemoveDirectoryW(folder().path.c_str());
        });
    }

    static LogFolder& folder() {
        static LogFolder instance;
        return instance;
    }

    std::wstring file(const wchar_t* name) const { return path + L"\\" + name; }

    void writeExisting() const {
        for (int i = 0; i < 3; ++i) {
            HANDLE handle = CreateFileW(file(kNames[i]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            WriteFile(handle, kNames[i], 8, &written, nullptr);
            CloseHandle(handle);
        }
    }

    std::wstring path;
    std::wstring uri;
};

KIVO_BENCHMARK({"text-file log keeping 10^9 backups, 3 there", "CopyFileW x3, CreateFileW",
    [] {
        const LogFolder& folder = LogFolder::folder();
        folder.writeExisting();
        KIVO_HANDLE log = KIVO_createTextFileLog(folder.uri.c_str(), nullptr, L".", 1000000000, 0);
        bench::keep(log);
        KIVO_IBase_Release(log);
    },
    [] {
        const LogFolder& folder = LogFolder::folder();
        folder.writeExisting();
        CopyFileW(folder.file(L"app.log.5").c_str(), folder.file(L"app.log.6").c_str(), FALSE);
        CopyFileW(folder.file(L"app.log.0").c_str(), folder.file(L"app.log.1").c_str(), FALSE);
        CopyFileW(folder.file(L"app.log").c_str(), folder.file(L"app.log.0").c_str(), FALSE);
        HANDLE log = CreateFileW(folder.file(L"app.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(log);
    }});

} // namespace
