// The folder cursor against the file search it wraps: a folder of 10,000
// files listed with each item's name, size, last-write time and URI, against
// a FindFirstFileW/FindNextFileW loop that reads the same fields and builds
// each item's native path.
#include "Bench.h"

#include "kivo/IFileObjectCursor.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/CFileSystemFolderCursor.h"
#include "kivo/win32/FileTimeConversions.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace {

// 10,000 empty files in a folder of the temporary folder, made once and
// removed when the program ends.
class ListedFolder {
public:
    static constexpr int kFiles = 10000;

    // A folder left behind by an interrupted run is reused: CreateDirectoryW then changes nothing,
    // and CREATE_ALWAYS truncates files that already exist.
    ListedFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"kivo-bench-10000-files";
        CreateDirectoryW(path.c_str(), nullptr);
        for (int i = 0; i < kFiles; ++i) {
            HANDLE file = CreateFileW(nameOf(i).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            CloseHandle(file);
        }
        // Only the URI is made from a path with a trailing backslash; path stays without one
        // because nameOf and the baseline add their own.
        uri = kivo::toUri(kivo::String::fromWChar((path + L"\\").c_str()));
    }
    // The files go first, since RemoveDirectoryW removes only an empty folder.
    ~ListedFolder() {
        for (int i = 0; i < kFiles; ++i)
            DeleteFileW(nameOf(i).c_str());
        RemoveDirectoryW(path.c_str());
    }
    // A copy would delete the files in its destructor while the original still needs them.
    ListedFolder(const ListedFolder&) = delete;
    ListedFolder& operator=(const ListedFolder&) = delete;

    std::wstring path;
    kivo::P<kivo::IURI> uri;

private:
    // Creation and deletion both take their names from here, so they cannot drift apart; index 7
    // gives "item 7.txt".
    std::wstring nameOf(int i) const { return path + L"\\item " + std::to_wstring(i) + L".txt"; }
};

const ListedFolder& folder() {
    static ListedFolder instance;
    return instance;
}

// Each side adds every field it reads to total, so none of the reads can be dropped as unused. The
// two totals differ, as one counts a URI as 1 and the other adds the path's length.
KIVO_BENCHMARK({"list 10,000 files through the folder cursor", "FindFirstFileW loop, path",
    [] {
        kivo::P<kivo::IFileObjectCursor> cursor =
            kivo::win32::CFileSystemFolderCursor::create(folder().uri, kivo::String(nullptr));
        uint64_t total = 0;
        while (cursor->next()) {
            kivo::String name = cursor->getName();
            total += cursor->getSize() + static_cast<uint64_t>(cursor->getModifiedTimeMicros());
            kivo::P<kivo::IURI> uri = cursor->getURI();
            total += static_cast<uint64_t>(name->getLength()) + (uri ? 1 : 0);
        }
        bench::keep(total);
    },
    [] {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder().path + L"\\*").c_str(), &entry);
        uint64_t total = 0;
        if (search != INVALID_HANDLE_VALUE) {
            // FindFirstFileW has already filled entry with the first item, so the body runs before
            // FindNextFileW is called.
            do {
                std::wstring name = entry.cFileName;
                // In a do-while loop, continue jumps to the condition, so the search still moves
                // on past these two entries.
                if (name == L"." || name == L"..")
                    continue;
                // The high half is widened before the shift, which would otherwise overflow 32
                // bits: high 1 and low 5 give 4,294,967,301.
                uint64_t size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
                total += size + static_cast<uint64_t>(kivo::win32::fileTimeToMicros(&entry.ftLastWriteTime));
                std::wstring path = folder().path + L"\\" + name;
                total += name.size() + path.size();
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        bench::keep(total);
    },
    1.5});

} // namespace
