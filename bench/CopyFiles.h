// A 64 MB source file in the temporary folder and a copy target beside it,
// written once per benchmark file and removed when the program ends.
#pragma once

#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

class CopyFiles {
public:
    static constexpr DWORD kFileSize = 64 * 1024 * 1024;

    // The two files are named after stem, so benchmarks keep to their own.
    explicit CopyFiles(const std::wstring& stem) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        source = std::wstring(temp) + stem + L".bin";
        target = std::wstring(temp) + stem + L"-copy.bin";
        HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::vector<char> chunk(1024 * 1024);
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>(i * 31);
        DWORD written = 0;
        for (DWORD done = 0; done < kFileSize; done += written)
            WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~CopyFiles() {
        DeleteFileW(source.c_str());
        DeleteFileW(target.c_str());
    }
    CopyFiles(const CopyFiles&) = delete;
    CopyFiles& operator=(const CopyFiles&) = delete;

    static kivo::P<kivo::IURI> uriOf(const std::wstring& path) {
        return kivo::toUri(kivo::String::fromWChar(path.c_str()));
    }

    std::wstring source;
    std::wstring target;
};

} // namespace bench
