// The crash report's text, built from exception records and contexts made by
// hand, and its file.
#include "crashhandler/CCrashHandler.h"

#include "crashhandler/ReportText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using crashhandler::CCrashHandler;

namespace {

const char* const kAccessViolationText =
    "The thread tried to read from or write to a virtual address for which it does not have the appropriate "
    "access.";

// An exception as the filter receives it; the context holds no registers
// unless a test sets its flags.
struct FakeException {
    // The record keeps the full size as its parameter count, but the loop stops at
    // EXCEPTION_MAXIMUM_PARAMETERS (15), so a longer list cannot write past the array.
    FakeException(DWORD code, DWORD flags, std::vector<ULONG_PTR> parameters, void* address) {
        record.ExceptionCode = code;
        record.ExceptionFlags = flags;
        record.ExceptionAddress = address;
        record.NumberParameters = static_cast<DWORD>(parameters.size());
        for (size_t i = 0; i < parameters.size() && i < EXCEPTION_MAXIMUM_PARAMETERS; ++i)
            record.ExceptionInformation[i] = parameters[i];
        pointers.ExceptionRecord = &record;
        pointers.ContextRecord = &context;
    }
    // pointers holds the addresses of this object's own record and context. A copy would still
    // point into the object it was copied from.
    FakeException(const FakeException&) = delete;
    FakeException& operator=(const FakeException&) = delete;

    EXCEPTION_RECORD record = {};
    // Zeroed, so ContextFlags is 0 and a report built from it has no register sections until a
    // test sets the flags and values.
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers = {};
};

// The part of text from the first begin (included) to the following end
// (excluded); empty when either is missing.
std::string between(const std::string& text, const std::string& begin, const std::string& end) {
    size_t from = text.find(begin);
    if (from == std::string::npos)
        return std::string();
    // The search for end starts behind begin, so an end text that also occurs earlier in the
    // report, or inside begin, is not taken.
    size_t to = text.find(end, from + begin.size());
    return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

std::string readBytes(const std::wstring& path) {
    // Binary mode keeps each CR LF as it is on disk; text mode would turn it into a plain line
    // feed and hide what the line-end check looks for. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::wstring tempFilePath() {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    // With 0 as its number, GetTempFileNameW picks a free name and also creates the empty file, so
    // the handler later writes to a file that already exists. An empty path tells the caller that
    // either step failed.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"kvc", 0, path))
        return std::wstring();
    return path;
}

// The module of this program as a report's module list writes it.
std::string ownModuleLine() {
    const char* base = reinterpret_cast<const char*>(GetModuleHandleW(nullptr));
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The loaded image starts with the DOS header, whose e_lfanew is the offset of the NT headers.
    // SizeOfImage there gives the end of the range: a base of 0x00400000 and a size of 0x25000
    // would be written as 00400000-00425000.
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    char line[128];
    std::snprintf(line, sizeof(line), "kivo_crashhandler_tests.exe : %08x-%08x\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(base)),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(base) + nt->OptionalHeader.SizeOfImage));
    return line;
}

} // namespace

// From the code's text to the context: the additional information of each
// kind of exception and the flags.
TEST(CCrashHandlerTest, ExceptionPartNamesTheCodeItsParametersAndFlags) {
    const std::string av = std::string(kAccessViolationText) + "\n\n";
    struct Case {
        const char* name;
        DWORD code;
        DWORD flags;
        std::vector<ULONG_PTR> parameters;
        std::string expected;
    };
    // For an access violation the first parameter is 0 for a read and 1 for a write, and the
    // second is the address; {1, 0x10} thus reads "write at 0x00000010", and further values follow
    // in hex. An address of 0 or of all ones gives "read/write" at 0. With a single parameter
    // there is no address, so the value is listed raw, as it is for other codes. Without
    // parameters the whole section is left out.
    const Case cases[] = {
        {"write access", EXCEPTION_ACCESS_VIOLATION, 0, {1, 0x10},
         av + "Additional Information:\nAttempted to write at 0x00000010\n\nThe exception is continuable.\n\n"},
        {"read access with status", EXCEPTION_ACCESS_VIOLATION, 0, {0, 0x402000, 0xC000009C},
         av + "Additional Information:\nAttempted to read at 0x00402000\n0xc000009c\n\n"
              "The exception is continuable.\n\n"},
        {"null address", EXCEPTION_ACCESS_VIOLATION, 0, {0, 0},
         av + "Additional Information:\nAttempted to read/write at 0x00000000\n\nThe exception is continuable.\n\n"},
        {"all-ones address", EXCEPTION_ACCESS_VIOLATION, 0, {1, 0xFFFFFFFF},
         av + "Additional Information:\nAttempted to read/write at 0x00000000\n\nThe exception is continuable.\n\n"},
        {"access with one parameter", EXCEPTION_ACCESS_VIOLATION, 0, {1},
         av + "Additional Information:\n0x00000001\n\nThe exception is continuable.\n\n"},
        {"breakpoint", EXCEPTION_BREAKPOINT, 0, {},
         "A breakpoint was encountered.\n\nThe exception is continuable.\n\n"},
        {"unknown code", 0xE06D7363, EXCEPTION_NONCONTINUABLE, {0x19930520, 0x12345678, 0xABCDEF},
         "Unknown exception code.\n\nAdditional Information:\n0x19930520\n0x12345678\n0x00abcdef\n\n"
         "The exception is noncontinuable.\n\n"},
        {"unknown flags", EXCEPTION_INT_DIVIDE_BY_ZERO, 2, {},
         "The thread tried to divide an integer value by an integer divisor of zero.\n\n"
         "Unknown exception flags: 0x00000002\n\n"},
        {"stack overflow", EXCEPTION_STACK_OVERFLOW, 0, {},
         "The thread used up its stack.\n\nThe exception is continuable.\n\n"},
    };
    // One handler builds the report of every case, so nothing of one report may carry over into
    // the next.
    CCrashHandler handler("a", "b", false);
    for (const Case& c : cases) {
        FakeException exception(c.code, c.flags, c.parameters, reinterpret_cast<void*>(0x401000));
        std::string report = handler.buildReport(nullptr, &exception.pointers);
        // between keeps its begin text, so the four characters of "):\n\n" are cut off. What
        // remains runs from the code's description up to the context.
        EXPECT_EQ(c.expected, between(report, "):\n\n", "Context:\n\n").substr(4)) << c.name;
    }
}

// A record that claims more parameters than it can hold is read no further
// than its last one.
TEST(CCrashHandlerTest, ParametersAreReadOnlyAsFarAsTheRecordHoldsThem) {
    FakeException exception(0x20000001, 0, std::vector<ULONG_PTR>(EXCEPTION_MAXIMUM_PARAMETERS, 7), nullptr);
    // Raised only after the constructor has filled all 15 slots; the report must hold 15 lines of
    // 0x00000007 and not 40.
    exception.record.NumberParameters = 40;
    std::string report = CCrashHandler("a", "b", false).buildReport(nullptr, &exception.pointers);
    std::string expected = "Additional Information:\n";
    for (int i = 0; i < EXCEPTION_MAXIMUM_PARAMETERS; ++i)
        expected += "0x00000007\n";
    EXPECT_EQ(expected + "\n", between(report, "Additional Information:", "The exception"));
}

TEST(CCrashHandlerTest, FirstLinesHoldTheHeadersTheAddressAndTheModule) {
    // Too long for the header line, which is then dropped whole, together with the second header
    // and its line feed. That is why the expected text of that case starts with two line feeds
    // where the others have three.
    const std::string longHeader(1100, 'h');
    struct Case {
        const char* name;
        std::string header1;
        const void* address;
        bool withModule;
        std::string expected;
    };
    // The addresses are known only at run time, so this text is made before the table that copies
    // it. A function of this program serves as the faulting address because it surely lies within
    // the program's own module.
    char ownModule[160];
    std::snprintf(ownModule, sizeof(ownModule),
                  "first second\n\n\nFatal Exception at 0x%08x (kivo_crashhandler_tests.exe, base address: 0x%08x):\n\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&ownModuleLine)),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr))));
    const Case cases[] = {
        {"no module", "first", reinterpret_cast<void*>(0x10), false,
         "first second\n\n\nFatal Exception at 0x00000010 (, base address: 0x00000000):\n\n"},
        {"own module", "first", reinterpret_cast<const void*>(&ownModuleLine), true, ownModule},
        // A header line too long for its piece is left out; the rest follows.
        {"header too long", longHeader, reinterpret_cast<void*>(0x10), false,
         "\n\nFatal Exception at 0x00000010 (, base address: 0x00000000):\n\n"},
    };
    for (const Case& c : cases) {
        CCrashHandler handler(c.header1.c_str(), "second", false);
        FakeException exception(EXCEPTION_BREAKPOINT, 0, {}, const_cast<void*>(c.address));
        // Used only when the search succeeds. Otherwise a null pointer goes to buildReport, which
        // then writes an empty module name and a base address of 0. No module can hold the address
        // 0x10, as Windows keeps the lowest addresses unmapped.
        MODULEENTRY32W module;
        bool found = handler.findFaultingModule(c.address, module);
        EXPECT_EQ(c.withModule, found) << c.name;
        std::string report = handler.buildReport(found ? &module : nullptr, &exception.pointers);
        // Only the start is compared; the module list further down differs from run to run.
        EXPECT_EQ(c.expected, report.substr(0, c.expected.size())) << c.name;
    }
}

// Every register section of a context that carries the processor bit, in
// order and with each value where it belongs.
TEST(CCrashHandlerTest, ContextSectionsListEveryRegister) {
    FakeException exception(EXCEPTION_BREAKPOINT, 0, {}, nullptr);
    CONTEXT& context = exception.context;
    context.ContextFlags = CONTEXT_INTEGER;  // holds the processor bit, which every section's mask shares
    // Nearly all values differ within their section, so a register printed under another's name
    // would show.
    context.Dr0 = 0x10; context.Dr1 = 0x11; context.Dr2 = 0x12;
    context.Dr3 = 0x13; context.Dr6 = 0x16; context.Dr7 = 0x17;
    FLOATING_SAVE_AREA& fpu = context.FloatSave;
    fpu.ControlWord = 0x27F; fpu.StatusWord = 0x4000; fpu.TagWord = 0xFFFF; fpu.ErrorOffset = 0x401234;
    // The expected text has no line for ErrorSelector; its value 0x99 occurs nowhere in it.
    fpu.ErrorSelector = 0x99; fpu.DataOffset = 0x12FF00; fpu.DataSelector = 0x2B; fpu.Cr0NpxState = 0x1;
    // An x87 value has its 64-bit significand first, low byte first and with the leading 1 stored,
    // then 15 bits of exponent and the sign. Here the exponent is 0x3FFF, the bias, so the scale
    // is 2^0, and the significand's top byte 0xC0 is binary 1.1: 1.5.
    const unsigned char oneAndAHalf[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F};
    // The last two bytes make 0xC000: the sign bit and the exponent 0x4000, one above the bias.
    // The significand is 1.0, so the value is -1.0 * 2^1 = -2.
    const unsigned char minusTwo[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0};
    std::memcpy(fpu.RegisterArea, oneAndAHalf, 10);
    // The registers lie 10 bytes apart, so offset 70 is register 7. Using the first and the last
    // shows a wrong stride; those between stay zero.
    std::memcpy(fpu.RegisterArea + 70, minusTwo, 10);
    context.SegGs = 0x2B; context.SegFs = 0x53; context.SegEs = 0x2B; context.SegDs = 0x2B;
    context.Eax = 0xDEADBEEF; context.Ebx = 1; context.Ecx = 2; context.Edx = 3; context.Edi = 4; context.Esi = 5;
    context.Ebp = 0; context.Eip = 0x1234; context.Esp = 0x8; context.SegCs = 0x23; context.SegSs = 0x2B;
    context.EFlags = 0x246;
    // The area has 512 bytes, so the cast makes the values run from 00 to ff twice, and the last
    // line of the dump ends in ff again.
    for (int i = 0; i < MAXIMUM_SUPPORTED_EXTENSION; ++i)
        context.ExtendedRegisters[i] = static_cast<BYTE>(i);

    std::string report = CCrashHandler("a", "b", false).buildReport(nullptr, &exception.pointers);
    std::string sections = between(report, "Context:\n\n", "Extended registers:");
    EXPECT_EQ("Context:\n\n"
              "Debug Registers:\nDr0: 0x00000010\nDr1: 0x00000011\nDr2: 0x00000012\nDr3: 0x00000013\n"
              "Dr6: 0x00000016\nDr7: 0x00000017\n\n"
              "Floating Point State:\nControl:      0x0000027f\nStatus:       0x00004000\n"
              "Tag:          0x0000ffff\nErrorOffset:  0x00401234\nDataOffset:   0x0012ff00\n"
              "DataSelector: 0x0000002b\nRegisters:\n  0: 1.500000e+00\n  1: 0.000000e+00\n  2: 0.000000e+00\n"
              "  3: 0.000000e+00\n  4: 0.000000e+00\n  5: 0.000000e+00\n  6: 0.000000e+00\n  7: -2.000000e+00\n"
              "Cr0NpxState: 0x00000001\n\n"
              "Segment registers:\nGS: 0x0000002b\nFS: 0x00000053\nES: 0x0000002b\nDS: 0x0000002b\n\n"
              "Integer registers:\nEAX: 0xdeadbeef\nEBX: 0x00000001\nECX: 0x00000002\nEDX: 0x00000003\n"
              "EDI: 0x00000004\nESI: 0x00000005\n\n"
              "Control registers:\nEBP:    0x00000000\nEIP:    0x00001234\nESP:    0x00000008\n"
              "SegCS:  0x00000023\nSegSS:  0x0000002b\nEFlags: 0x00000246\n\n",
              sections);

    // Each dump line is a line feed, 32 hex digits and 3 spaces, 36 characters. With the 19 of the
    // title and the 2 closing line feeds, 32 lines make 19 + 1152 + 2 = 1173.
    std::string extended = between(report, "Extended registers:", "Module Addresses:");
    EXPECT_EQ(0u, extended.find("Extended registers:\n00010203 04050607 08090a0b 0c0d0e0f\n"
                                "10111213 14151617 18191a1b 1c1d1e1f\n"))
        << extended.substr(0, 120);
    const std::string lastLines = "\nf0f1f2f3 f4f5f6f7 f8f9fafb fcfdfeff\n\n";
    ASSERT_GE(extended.size(), lastLines.size());
    EXPECT_EQ(lastLines, extended.substr(extended.size() - lastLines.size()));
    // 32 lines of 16 bytes after the title.
    EXPECT_EQ(std::string::size_type(19 + 32 * (1 + 32 + 3) + 2), extended.size());
}

TEST(CCrashHandlerTest, ContextWithoutTheProcessorBitShowsNoRegistersAndNoStack) {
    FakeException exception(EXCEPTION_BREAKPOINT, 0, {}, nullptr);
    exception.context.ContextFlags = 0;
    std::string report = CCrashHandler("a", "b", false).buildReport(nullptr, &exception.pointers);
    // The context's title directly followed by the module list shows in one search that no
    // register section stands between them.
    size_t modules = report.find("Context:\n\nModule Addresses:\n");
    ASSERT_NE(std::string::npos, modules) << report;
    EXPECT_EQ(std::string::npos, report.find("Stack Dump:"));
    EXPECT_EQ("\n\n", report.substr(report.size() - 2)) << "the module list and its empty line end the report";
}

// The x87 register values, decoded by hand, agree with the processor's own
// conversion of the same 80-bit values (long double on this compiler).
TEST(CCrashHandlerTest, ExtendedRegisterValuesBecomeTheNearestDoubles) {
    // Where long double is an ordinary 8-byte double, the copied bytes would not be in the 80-bit
    // format, so the build stops here.
    static_assert(sizeof(long double) >= 10, "x87 extended precision");
    // 1e-310 and 4e-320 lie below the smallest normal double, about 2.2e-308, though they are
    // normal in 80 bits. They must become subnormal doubles, which keep fewer bits: 4e-320 is only
    // about 8,100 steps of the smallest double.
    const long double values[] = {1.5L, -2.0L, 0.0L, 1e300L, -1e-300L, 3.141592653589793238L, 1e-310L, 4e-320L};
    for (long double value : values) {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &value, sizeof(value));
        // This comparison allows four units in the last place; the out-of-range results below must
        // match exactly.
        EXPECT_DOUBLE_EQ(static_cast<double>(value), crashhandler::extendedToDouble(bytes)) << double(value);
    }
    struct Case {
        long double value;
        double expected;
    };
    // The 80-bit format reaches to about 1e4932 but a double only to about 1.8e308, so 1e4000 must
    // become infinity with its sign kept. 1e-4000 is far below the smallest subnormal double and
    // becomes zero.
    const Case outOfRange[] = {{1e4000L, HUGE_VAL}, {-1e4000L, -HUGE_VAL}, {1e-4000L, 0.0}};
    for (const Case& c : outOfRange) {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &c.value, sizeof(c.value));
        EXPECT_EQ(c.expected, crashhandler::extendedToDouble(bytes));
    }
    // All exponent bits are set and the significand is more than its leading 1, which makes this a
    // NaN; with 0x80 in place of 0xC0 it would be infinity.
    const unsigned char notANumber[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    double decoded = crashhandler::extendedToDouble(notANumber);
    // Only a NaN differs from itself.
    EXPECT_NE(decoded, decoded);
}

TEST(CCrashHandlerTest, ModuleListNamesEachModuleRightAlignedWithItsRange) {
    std::string list = CCrashHandler("a", "b", false).writeModuleList();
    EXPECT_EQ(0u, list.find("Module Addresses:\n")) << list;
    EXPECT_NE(std::string::npos, list.find(ownModuleLine())) << list;
    char ntdll[64];
    // The three spaces pad the 9 characters of the name to a width of 12, and the line feed before
    // them rules out wider padding. The end address is left open; ntdll.dll is loaded in every
    // Windows process.
    std::snprintf(ntdll, sizeof(ntdll), "\n   ntdll.dll : %08x-",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetModuleHandleW(L"ntdll.dll"))));
    EXPECT_NE(std::string::npos, list.find(ntdll)) << list;
}

// The report reaches the file with CR LF line ends, the minidump beside it;
// a null path writes no file and does not fail.
TEST(CCrashHandlerTest, HandleWritesTheReportFileAndTheMinidump) {
    std::wstring path = tempFilePath();
    ASSERT_FALSE(path.empty());
    FakeException exception(EXCEPTION_ACCESS_VIOLATION, 0, {1, 0x10}, reinterpret_cast<void*>(0x10));
    CCrashHandler handler("first", "second", true);
    handler.handle(path.c_str(), &exception.pointers);
    std::string file = readBytes(path);
    std::string dump = readBytes(path + L".dmp");
    // Both files are read into memory and deleted before the checks, so a failed check leaves
    // nothing in the temporary folder.
    DeleteFileW(path.c_str());
    DeleteFileW((path + L".dmp").c_str());

    // The report's text has plain line feeds; the carriage returns are added on the way to the
    // file.
    EXPECT_EQ(0u, file.find("first second\r\n\r\n\r\nFatal Exception at 0x00000010 (, base address: 0x00000000):\r\n"))
        << file.substr(0, 200);
    EXPECT_NE(std::string::npos, file.find("Attempted to write at 0x00000010\r\n"));
    // Every line feed is looked at, with at > 0 keeping the index valid should the file begin with
    // one.
    for (size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && file[at - 1] == '\r') << "a bare line feed at byte " << at;
    // A minidump starts with this signature. A missing dump was read as an empty string and fails
    // here.
    EXPECT_EQ("MDMP", dump.substr(0, 4));

    handler.handle(nullptr, &exception.pointers);
    // The file was deleted above, so its absence afterwards shows that a call without exception
    // pointers creates none.
    handler.handle(path.c_str(), nullptr);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
}
