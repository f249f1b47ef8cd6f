// The XML value store against TinyXML used directly: opening a 1 MB settings
// file and storing one value (which prints and writes the whole file again),
// against parsing the same bytes, printing the root element the same way and
// writing the result with WriteFile; and one KIVO_ValueStoreStoreInt through
// kivo.dll on an open 1 MB store, against changing the attribute of a parsed
// document, printing it and writing the result with WriteFile.
#include "Bench.h"
#include "ExportedStore.h"

#include "kivo/CURI.h"
#include "kivo/CXmlValueStore.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <tinyxml.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A settings file of about 1 MB in the store's own format: sub-stores of ten
// attributes each.
struct SettingsFile {
    std::wstring path;
    std::wstring copy;
    // The file the exports' store writes.
    std::wstring storeCopy;
    SettingsFile() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"kivo-bench-settings.xml";
        copy = std::wstring(temp) + L"kivo-bench-settings-tinyxml.xml";
        storeCopy = std::wstring(temp) + L"kivo-bench-settings-store.xml";
        std::string text = "\xEF\xBB\xBF<valuestore version=\"1\">\n";
        for (int i = 0; text.size() < 1024 * 1024; ++i) {
            text += "\t<item" + std::to_string(i);
            for (int a = 0; a < 10; ++a)
                text += " value" + std::to_string(a) + "=\"" + std::to_string(i * 7919 + a) + " some text\"";
            text += " />\n";
        }
        text += "</valuestore>\n";
        write(path, text.data(), text.size());
    }
    ~SettingsFile() {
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

const SettingsFile& settings() {
    static SettingsFile instance;
    return instance;
}

void openAndStoreOneValue() {
    kivo::CURI uri(kivo::toUri(kivo::String(settings().path.c_str())).get());
    kivo::P<kivo::IValueStore> store = kivo::make<kivo::CXmlValueStore>(uri, 3);
    store->storeInt(kivo::String("version"), 2);
}

// The settings file's bytes, ended with a zero byte for TinyXML.
std::vector<char> readSettings() {
    HANDLE file = CreateFileW(settings().path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    DWORD size = GetFileSize(file, nullptr);
    std::vector<char> buffer(size + 1, '\0');
    DWORD read = 0;
    ReadFile(file, buffer.data(), size, &read, nullptr);
    CloseHandle(file);
    return buffer;
}

// Prints the root element as the store does and writes it to the copy.
void printAndWrite(TiXmlDocument& document) {
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    document.FirstChildElement()->Accept(&printer);
    std::string bytes = "\xEF\xBB\xBF";
    bytes.append(printer.CStr(), printer.Size());
    SettingsFile::write(settings().copy, bytes.data(), bytes.size());
}

void parsePrintAndWrite() {
    std::vector<char> buffer = readSettings();
    TiXmlDocument document;
    document.Parse(buffer.data());
    document.FirstChildElement()->SetAttribute("version", 2);
    printAndWrite(document);
}

void storeIntThroughTheExports() {
    static KIVO_HANDLE store = bench::openCopyThroughTheExports(settings().path, settings().storeCopy);
    static int value = 0;
    KIVO_ValueStoreStoreInt(store, L"version", ++value);
}

void setPrintAndWrite() {
    static TiXmlDocument* document = [] {
        auto* parsed = new TiXmlDocument();
        parsed->Parse(readSettings().data());
        return parsed;
    }();
    static int value = 0;
    document->FirstChildElement()->SetAttribute("version", ++value);
    printAndWrite(*document);
}

KIVO_BENCHMARK({"open a 1 MB XML store and store one value", "TinyXML parse + print + WriteFile",
    [] { openAndStoreOneValue(); },
    [] { parsePrintAndWrite(); }});

KIVO_BENCHMARK({"KIVO_ValueStoreStoreInt, 1 MB XML store", "TinyXML set + print + WriteFile",
    [] { storeIntThroughTheExports(); },
    [] { setPrintAndWrite(); }});

} // namespace
