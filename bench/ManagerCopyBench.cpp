// The file-system manager's stream copy against CopyFileW: a 64 MB file
// between two "file" URIs that no registered file system copies itself, so
// the manager moves the bytes through two disk streams, 64 KB at a time,
// with and without a progress listener.
#include "Bench.h"

#include "kivo/CFileSystemManager.h"
#include "kivo/CObject.h"
#include "kivo/ICopyFileProgressListener.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kFileSize = 64 * 1024 * 1024;

// The source file, written once, and the copy target beside it.
struct Files {
    std::wstring source;
    std::wstring target;
    Files() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        source = std::wstring(temp) + L"kivo-bench-manager-64mb.bin";
        target = std::wstring(temp) + L"kivo-bench-manager-64mb-copy.bin";
        HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::vector<char> chunk(1024 * 1024);
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>(i * 31);
        DWORD written = 0;
        for (DWORD done = 0; done < kFileSize; done += written)
            WriteFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~Files() {
        DeleteFileW(source.c_str());
        DeleteFileW(target.c_str());
    }
};

const Files& files() {
    static Files instance;
    return instance;
}

kivo::P<kivo::IURI> uriOf(const std::wstring& path) {
    return kivo::toUri(kivo::String::fromWChar(path.c_str()));
}

struct CountingListener : kivo::CObject, virtual kivo::ICopyFileProgressListener {
    bool onProgress(int64_t done, int64_t) override {
        last = done;
        return true;
    }
    int64_t last = 0;
};

// A manager of its own with no file system: every copy is a stream copy.
void copyThroughManager(kivo::ICopyFileProgressListener* listener) {
    kivo::P<kivo::CFileSystemManager> manager = kivo::make<kivo::CFileSystemManager>();
    manager->copyFile(uriOf(files().source), uriOf(files().target), true, listener);
}

KIVO_BENCHMARK({"copy a 64 MB file through the manager's stream copy", "CopyFileW",
    [] { copyThroughManager(nullptr); },
    [] { CopyFileW(files().source.c_str(), files().target.c_str(), FALSE); }});

KIVO_BENCHMARK({"copy a 64 MB file through the manager's stream copy, with progress", "CopyFileW",
    [] {
        kivo::P<CountingListener> listener = kivo::make<CountingListener>();
        copyThroughManager(listener);
        bench::keep(listener->last);
    },
    [] { CopyFileW(files().source.c_str(), files().target.c_str(), FALSE); }});

} // namespace
