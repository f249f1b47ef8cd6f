// Text conversion and case-insensitive search over 1 MB of mixed text,
// against the Windows converters and a plain std::wstring loop.
#include "Bench.h"
#include "ProcessMemory.h"

#include "kivo/CCharacterTables.h"
#include "kivo/CString.h"
#include "kivo/CUTF8String.h"
#include "kivo/String.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Times conversions and searches of the library against plain equivalents on the same text, then
// reports the memory that one large conversion takes. mixedUTF8() builds the common text; the
// other text functions derive their forms from it and hold them in function statics, so the first
// call pays for the building and later runs only read. The memory report fills its own source with
// copies of the same block.
constexpr size_t kTextBytes = 1 << 20;

// Words of one to four UTF-8 bytes per character: English, accented Latin,
// Greek, Cyrillic, Japanese and emoji, as in the file names and messages the
// library handles.
const std::string& mixedUTF8() {
    static const std::string text = [] {
        static const char* const words[] = {
            "file ", "Caf\xC3\xA9 ", "na\xC3\xAFve ", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1 ",
            "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 ",
            "\xE6\x9D\xB1\xE4\xBA\xAC ", "\xF0\x9F\x98\x80 ", "Document.TXT ", "photo_0042.jpg "};
        std::string out;
        // Stepping by 7 through nine words visits each once in nine rounds (0, 7, 5, 3, 1, 8, 6,
        // 4, 2), as 7 and 9 share no factor. A full cycle adds 80 bytes. The loop ends at the
        // first size of 1,048,512 or more, here 1,048,514, so the text stays below kTextBytes and
        // ends on a whole word.
        for (size_t i = 0; out.size() < kTextBytes - 64; ++i)
            out += words[(i * 7) % (sizeof(words) / sizeof(words[0]))];
        return out;
    }();
    return text;
}

kivo::String utf8Text() {
    const std::string& bytes = mixedUTF8();
    // The borrowed bytes belong to the static string in mixedUTF8(), which is completed before
    // this one and so destroyed after it.
    static kivo::String text = kivo::CUTF8String::create(
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), -1,
        kivo::CString::kBorrow);
    return text;
}

std::wstring toWide(const std::string& utf8) {
    // The first call only counts the UTF-16 units; the second fills a string of just that size. As
    // the length is passed, no terminating zero is counted. Empty input gives 0 units and an empty
    // result.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

std::string toUTF8(const std::wstring& wide) {
    // For CP_UTF8 the last two arguments have to be null, or the call fails.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], bytes,
                        nullptr, nullptr);
    return utf8;
}

KIVO_BENCHMARK({"UTF-8 to UTF-16 and back, 1 MB mixed text", "MultiByteToWideChar + WideCharToMultiByte",
    [] {
        kivo::String wide = kivo::String::toWChar(utf8Text());
        kivo::String back = kivo::String::toUTF8(wide);
        bench::keep(back->getByteLength());
    },
    [] {
        std::wstring wide = toWide(mixedUTF8());
        std::string back = toUTF8(wide);
        bench::keep(back.size());
    },
    1.0});

// The needle sits at the end, behind many words that begin like it.
const wchar_t kNeedle[] = L"dOCUMENT.txt FOUND";

const std::wstring& haystack() {
    static const std::wstring text = toWide(mixedUTF8()) + L"document.TXT found";
    return text;
}

size_t plainFindIgnoreCase(const std::wstring& text, const std::wstring& needle) {
    std::wstring lowerNeedle;
    // Lowering the needle once leaves only the text to map during the search. Units are mapped one
    // at a time, so a surrogate pair is compared as two separate halves.
    for (wchar_t c : needle)
        lowerNeedle += static_cast<wchar_t>(kivo::CCharacterTables::toLower(static_cast<uint32_t>(c)));
    const size_t n = lowerNeedle.size();
    // Adding n to i, instead of subtracting it from the size, keeps the unsigned bound from
    // wrapping when the needle is longer than the text. An empty needle matches at 0.
    for (size_t i = 0; i + n <= text.size(); ++i) {
        size_t k = 0;
        // In the mixed text "Document.TXT " is followed by the Japanese word, so kNeedle agrees
        // there for 13 units and fails on the 14th. Only the tail added by haystack() matches all
        // 18.
        while (k < n && kivo::CCharacterTables::toLower(static_cast<uint32_t>(text[i + k])) ==
                            static_cast<uint32_t>(lowerNeedle[k]))
            ++k;
        if (k == n)
            return i;
    }
    return std::wstring::npos;
}

kivo::String wideHaystack() {
    static kivo::String text = kivo::String::fromWChar(haystack().c_str());
    return text;
}

kivo::String utf8Haystack() {
    // Made from wideHaystack(), so both library searches run over the same characters.
    static kivo::String text = kivo::String::toUTF8(wideHaystack());
    return text;
}

KIVO_BENCHMARK({"indexOfIgnoreCase in 1 MB of UTF-16 text", "std::wstring loop with the same case map",
    [] { bench::keep(wideHaystack()->indexOfIgnoreCase(kNeedle)); },
    [] { bench::keep(plainFindIgnoreCase(haystack(), kNeedle)); },
    1.2});

KIVO_BENCHMARK({"indexOfIgnoreCase in 1 MB of UTF-8 text", "std::wstring loop with the same case map",
    [] { bench::keep(utf8Haystack()->indexOfIgnoreCase(kNeedle)); },
    [] { bench::keep(plainFindIgnoreCase(haystack(), kNeedle)); },
    1.5});

// Converting must allocate the result and little more: the private bytes the
// process commits at its peak during the conversion, beside the result's size.
SIZE_T peakPrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    // This peak covers the whole life of the process and never falls, so a conversion moves it
    // only by passing every earlier peak.
    return counters.PeakPagefileUsage;
}

KIVO_BENCH_REPORT({"UTF-8 to UTF-16 of 64 MB mixed text", [] {
    constexpr size_t kBytes = size_t(64) << 20;
    // Committed in one piece, so that no growth of the source raises the peak.
    unsigned char* source = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    const std::string& block = mixedUTF8();
    size_t filled = 0;
    // Only whole blocks are copied, so no character is cut at the end: 64 blocks of 1,048,514
    // bytes make 67,104,896, and the last 3,968 bytes stay unused.
    while (filled + block.size() <= kBytes) {
        std::memcpy(source + filled, block.data(), block.size());
        filled += block.size();
    }
    std::string out;
    {
        // The inner scope destroys both strings before VirtualFree takes away the bytes that this
        // one borrows.
        kivo::String text = kivo::CUTF8String::create(source, static_cast<int>(filled), -1,
                                                      kivo::CString::kBorrow);
        // Read once the source is committed and filled, so its 64 MB counts in the figure before
        // and not in the difference.
        SIZE_T before = bench::privateBytes();
        SIZE_T peakBefore = peakPrivateBytes();
        kivo::String wide = kivo::String::toWChar(text);
        SIZE_T peak = peakPrivateBytes();
        char line[256];
        std::snprintf(line, sizeof(line),
                      "peak private bytes during the conversion %.2f MB above the %.2f MB before "
                      "(peak before it %.2f MB), result %.2f MB from %.2f MB",
                      (peak - before) / 1048576.0, before / 1048576.0, peakBefore / 1048576.0,
                      wide->getByteLength() / 1048576.0, filled / 1048576.0);
        out = line;
    }
    VirtualFree(source, 0, MEM_RELEASE);
    return out;
}});

} // namespace
