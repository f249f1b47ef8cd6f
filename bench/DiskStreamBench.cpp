// Disk streams against the Windows file functions they wrap: a file copy
// through two streams against CopyFileW, and whole-file reads in small and
// large pieces against ReadFile with the same piece size.
#include "Bench.h"
#include "CopyFiles.h"

#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/IStreamManager.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Built on the first call, which falls in the untimed warm-up of whichever benchmark here runs
// first; a filter that selects none of them never writes the 64 MB.
const bench::CopyFiles& files() {
    static bench::CopyFiles instance(L"kivo-bench-64mb");
    return instance;
}

kivo::P<kivo::IURI> uriOf(const std::wstring& path) {
    return bench::CopyFiles::uriOf(path);
}

// pieceSize must not exceed the 1 MB buffer. A read that returns 0 ends the loop; with full pieces
// the file takes 16,384 reads of 4 KB or 64 of 1 MB.
void readWithStream(int32_t pieceSize) {
    static std::vector<char> buffer(1024 * 1024);
    kivo::P<kivo::IInStream> in = kivo::openInStream(*uriOf(files().source), 1);
    int64_t total = 0;
    while (int32_t n = in->read(buffer.data(), pieceSize))
        total += n;
    bench::keep(total);
}

void readWithReadFile(DWORD pieceSize) {
    static std::vector<char> buffer(1024 * 1024);
    HANDLE file = CreateFileW(files().source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    int64_t total = 0;
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with n at 0, so the count has to be tested as well
    // as the result.
    while (ReadFile(file, buffer.data(), pieceSize, &n, nullptr) && n > 0)
        total += n;
    CloseHandle(file);
    bench::keep(total);
}

// Opening both files is part of the timed work on either side. Both write the same target, and
// FALSE lets CopyFileW replace the one left by the previous run.
KIVO_BENCHMARK({"copy a 64 MB file through two disk streams", "CopyFileW",
    [] {
        kivo::P<kivo::IInStream> in = kivo::openInStream(*uriOf(files().source), 1);
        kivo::P<kivo::IOutStream> out = kivo::openOutStream(*uriOf(files().target), 0, 2, false);
        in->copyTo(*out, nullptr, 1024 * 1024, nullptr);
    },
    [] { CopyFileW(files().source.c_str(), files().target.c_str(), FALSE); }});

KIVO_BENCHMARK({"read a 64 MB file in 4 KB reads", "ReadFile, 4 KB",
    [] { readWithStream(4096); },
    [] { readWithReadFile(4096); }});

KIVO_BENCHMARK({"read a 64 MB file in 1 MB reads", "ReadFile, 1 MB",
    [] { readWithStream(1024 * 1024); },
    [] { readWithReadFile(1024 * 1024); }});

} // namespace
