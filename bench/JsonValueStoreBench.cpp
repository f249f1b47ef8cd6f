// The JSON value store against the bare system calls for the same bytes:
// opening a 1 MB settings file against ReadFile with MultiByteToWideChar, and
// saving it against WideCharToMultiByte with WriteFile, and one
// KIVO_ValueStoreStoreInt through kivo.dll on an open 1 MB store (which saves
// the whole file) against the same encoding and WriteFile.
#include "Bench.h"
#include "ExportedStore.h"
#include "ProcessMemory.h"
#include "ReadAndDecode.h"

#include "kivo/CJsonValueStore.h"
#include "kivo/CURI.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// About 1 MB in the store's own pretty form: sub-stores of ten values each.
struct JsonSettingsFile {
    std::wstring path;
    std::wstring copy;
    // The file the exports' store writes.
    std::wstring storeCopy;
    std::wstring wide;
    JsonSettingsFile() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"kivo-bench-settings.json";
        copy = std::wstring(temp) + L"kivo-bench-settings-copy.json";
        storeCopy = std::wstring(temp) + L"kivo-bench-settings-store.json";
        std::string text = "{\n";
        for (int i = 0; text.size() < 1024 * 1024; ++i) {
            text += (i ? ",\n\t\"item" : "\t\"item") + std::to_string(i) + "\": {\n";
            for (int a = 0; a < 10; ++a) {
                text += "\t\t\"value" + std::to_string(a) + "\": ";
                text += a % 2 ? std::to_string(i * 7919 + a) : "\"some text " + std::to_string(a) + "\"";
                text += a < 9 ? ",\n" : "\n";
            }
            text += "\t}";
        }
        text += "\n}";
        write(path, text.data(), text.size());
        int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        wide.resize(static_cast<size_t>(units));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    }
    ~JsonSettingsFile() {
        DeleteFileW(path.c_str());
        DeleteFileW(copy.c_str());
        DeleteFileW(storeCopy.c_str());
    }
    static void write(const std::wstring& target, const char* data, size_t size) {
        HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
        CloseHandle(file);
    }
};

const JsonSettingsFile& settings() {
    static JsonSettingsFile instance;
    return instance;
}

kivo::P<kivo::IValueStore> openStore(const std::wstring& path) {
    kivo::CURI uri(kivo::toUri(kivo::String(path.c_str())).get());
    return kivo::P<kivo::IValueStore>(kivo::make<kivo::CJsonValueStore>(uri, 3));
}

void readAndDecode() {
    bench::readAndDecode(CreateFileW(settings().path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     0, nullptr));
}

void encodeAndWrite() {
    const std::wstring& text = settings().wide;
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    JsonSettingsFile::write(settings().copy, bytes.data(), bytes.size());
}

void storeIntThroughTheExports() {
    static KIVO_HANDLE store = bench::openCopyThroughTheExports(settings().path, settings().storeCopy);
    static int value = 0;
    KIVO_ValueStoreStoreInt(store, L"version", ++value);
}

// What opening costs in memory: the private bytes committed at the peak of
// the open above those before it, beside the document's size and what the
// open store still holds.
KIVO_BENCH_REPORT({"open a 1 MB JSON store, memory", [] {
    const double mb = 1048576.0;
    WIN32_FILE_ATTRIBUTE_DATA file = {};
    GetFileAttributesExW(settings().path.c_str(), GetFileExInfoStandard, &file);
    SIZE_T before = bench::privateBytes();
    bench::PeakSampler sampler;
    kivo::P<kivo::IValueStore> store = openStore(settings().path);
    SIZE_T peak = sampler.stop();
    SIZE_T held = bench::privateBytes();
    char line[256];
    std::snprintf(line, sizeof(line),
                  "peak private bytes %.2f MB above the %.2f MB before, %.2f MB held by the open store, "
                  "document %.2f MB",
                  (peak - before) / mb, before / mb, (held - before) / mb, file.nFileSizeLow / mb);
    return std::string(line);
}});

KIVO_BENCHMARK({"open a 1 MB JSON store", "ReadFile + MultiByteToWideChar",
    [] { bench::keep(openStore(settings().path)); },
    [] { readAndDecode(); },
    10});

KIVO_BENCHMARK({"save a 1 MB JSON store", "WideCharToMultiByte + WriteFile",
    [] {
        static kivo::P<kivo::IValueStore> store = [] {
            CopyFileW(settings().path.c_str(), settings().copy.c_str(), FALSE);
            return openStore(settings().copy);
        }();
        store->save();
    },
    [] { encodeAndWrite(); }, 4});

KIVO_BENCHMARK({"KIVO_ValueStoreStoreInt, 1 MB JSON store", "WideCharToMultiByte + WriteFile",
    [] { storeIntThroughTheExports(); },
    [] { encodeAndWrite(); }});

} // namespace
