// The text-file reader against the usual hand-written way: reading every line
// of a 50 MB UTF-8 file as wide text, with std::getline on a std::ifstream and
// MultiByteToWideChar per line as the baseline; and taking the whole text of a
// 1 MB file, as the JSON store does, against ReadFile with MultiByteToWideChar.
#include "Bench.h"
#include "ReadAndDecode.h"

#include "kivo/CTextFileReader.h"
#include "kivo/IURI.h"
#include "kivo/NativePath.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A text file, written on first use in the temporary folder and deleted
// when the program ends: CRLF lines of 10 to 130 characters, mostly ASCII
// with some two-, three- and four-byte characters.
struct TextFile {
    std::string path;
    TextFile(const char* name, size_t size) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path = std::string(temp) + name;
        static const char* const words[] = {"stream", "caf\xC3\xA9", "line", "\xE2\x82\xAC" "42", "reader",
                                            "text", "\xF0\x9F\x98\x80", "kivo", "decode", "na\xC3\xAFve"};
        std::string text;
        text.reserve(size + 256);
        uint32_t seed = 12345;
        while (text.size() < size) {
            seed = seed * 1103515245 + 12345;
            size_t length = 10 + (seed >> 16) % 120;
            size_t start = text.size();
            for (uint32_t w = seed; text.size() - start < length; w = w * 69069 + 1) {
                text += words[(w >> 16) % 10];
                text += ' ';
            }
            text += "\r\n";
        }
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~TextFile() { DeleteFileA(path.c_str()); }
};

const TextFile& textFile() {
    static TextFile instance("kivo-bench-50mb.txt", 50 * 1024 * 1024);
    return instance;
}

const TextFile& smallTextFile() {
    static TextFile instance("kivo-bench-1mb.txt", 1024 * 1024);
    return instance;
}

kivo::P<kivo::IURI> uriOf(const TextFile& file) {
    return kivo::toUri(kivo::String::fromCodePage(file.path.c_str()));
}

KIVO_BENCHMARK({"read the lines of a 50 MB UTF-8 text file", "getline + MultiByteToWideChar",
    [] {
        kivo::P<kivo::IURI> uri = uriOf(textFile());
        kivo::P<kivo::CTextFileReader> reader =
            kivo::make<kivo::CTextFileReader>(*uri, kivo::CTextFileReader::kHintUTF8);
        int64_t characters = 0;
        while (reader->hasMoreLines())
            characters += reader->readLine()->getByteLength() / 2;
        bench::keep(characters);
    },
    [] {
        std::ifstream in(textFile().path);
        std::string line;
        std::wstring wide;
        int64_t characters = 0;
        while (std::getline(in, line)) {
            int n = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
            wide.resize(static_cast<size_t>(n));
            if (n > 0)
                MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &wide[0], n);
            characters += n;
        }
        bench::keep(characters);
    },
    1.2});

KIVO_BENCHMARK({"construct a text-file reader over a 1 MB UTF-8 file and take its text",
    "ReadFile + MultiByteToWideChar",
    [] {
        kivo::P<kivo::IURI> uri = uriOf(smallTextFile());
        kivo::P<kivo::CTextFileReader> reader =
            kivo::make<kivo::CTextFileReader>(*uri, kivo::CTextFileReader::kHintUTF8OrCodePage);
        bench::keep(reader->getText()->getByteLength());
    },
    [] {
        bench::readAndDecode(CreateFileA(smallTextFile().path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    },
    2.0});

} // namespace
