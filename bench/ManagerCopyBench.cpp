// Copies of a 64 MB file between two "file" URIs against CopyFileW: through
// the global manager, whose Windows file system hands the copy to the
// system, and through a manager with no file system, which moves the bytes
// through two disk streams, 64 KB at a time, with and without a listener.
#include "Bench.h"
#include "CopyFiles.h"

#include "kivo/CFileSystemManager.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IFileSystemManager.h"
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

const bench::CopyFiles& files() {
    static bench::CopyFiles instance(L"kivo-bench-manager-64mb");
    return instance;
}

kivo::P<kivo::IURI> uriOf(const std::wstring& path) {
    return bench::CopyFiles::uriOf(path);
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

KIVO_BENCHMARK({"copy a 64 MB file through the global manager", "CopyFileW",
    [] { kivo::getGlobalInstance<kivo::IFileSystemManager>()->copyFile(uriOf(files().source), uriOf(files().target), true, nullptr); },
    [] { CopyFileW(files().source.c_str(), files().target.c_str(), FALSE); }});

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
