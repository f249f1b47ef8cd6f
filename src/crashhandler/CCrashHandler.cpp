/*
 * Turns a structured exception on 32-bit x86 into a plain-text report. The constructor looks up
 * the Toolhelp entry points, which firstModule later uses for both walks over the loaded modules.
 * handle drives the rest: it finds the module around the faulting address, lets buildReport
 * assemble the text, sends that to the debugger output and then writes the file, with a minidump
 * beside it if asked. The fields keep their values after construction. The stack part uses the
 * calling thread's stack bounds, so handle has to run on the thread that faulted.
 */
#include "crashhandler/CCrashHandler.h"

#include "crashhandler/CScopedHandle.h"
#include "crashhandler/CScopedLibrary.h"
#include "crashhandler/MemoryAccess.h"
#include "crashhandler/ReportText.h"

#include <dbghelp.h>
#include <share.h>

#include <cstdint>
#include <cstdio>

namespace crashhandler {

namespace {

// The record size the module walk announces: the wide record, which is what
// Module32FirstW and Module32NextW fill.
static_assert(sizeof(MODULEENTRY32W) == 1064, "the wide Toolhelp module record");

// Bounds the stack walk, so a chain of frame pointers that loops back on itself still ends.
constexpr int kMaxStackFrames = 32;
constexpr int kStackBytesPerLine = 16;

using StackWalk64Function = BOOL(WINAPI*)(DWORD machine, HANDLE process, HANDLE thread, STACKFRAME64* frame,
                                         void* context, PREAD_PROCESS_MEMORY_ROUTINE64 readMemory,
                                         PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTableAccess,
                                         PGET_MODULE_BASE_ROUTINE64 getModuleBase,
                                         PTRANSLATE_ADDRESS_ROUTINE64 translateAddress);
using SymInitializeFunction = BOOL(WINAPI*)(HANDLE process, const char* searchPath, BOOL invadeProcess);
using SymCleanupFunction = BOOL(WINAPI*)(HANDLE process);
using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE type,
                                                PMINIDUMP_EXCEPTION_INFORMATION exception,
                                                PMINIDUMP_USER_STREAM_INFORMATION userStreams,
                                                PMINIDUMP_CALLBACK_INFORMATION callback);

// The %08lx conversions take an unsigned long, while uintptr_t may be a different type; the cast
// keeps the variadic arguments matched to their format.
unsigned long hex32(uintptr_t value) {
    return static_cast<unsigned long>(value);
}

// The stack bytes of [address, end) in lines of 16; false when a byte could
// not be read, which ends the dump.
bool appendStackBytes(std::string& dump, uintptr_t& address, uintptr_t end) {
    // An end at or below address prints nothing and counts as complete. The range 0x0012FF70 to
    // 0x0012FF88 holds 24 bytes and gives a line of 16 and one of 8.
    while (address < end) {
        appendFormatted(dump, "%08x: ", static_cast<unsigned>(address));
        size_t wanted = end - address < kStackBytesPerLine ? end - address : kStackBytesPerLine;
        // Asked anew for each line, before the bytes are touched, so the loop below reads just
        // what the system reports as readable.
        size_t readable = readableBytes(address, wanted);
        // address is the caller's variable and moves with each byte, so after an exception the
        // caller can still print how far the dump came.
        for (size_t i = 0; i < readable; ++i, ++address)
            appendFormatted(dump, "%02x ", *reinterpret_cast<const unsigned char*>(address));
        dump += "\n";
        // The readable part of the line is already in the dump at this point; a short line is the
        // last one.
        if (readable < wanted)
            return false;
    }
    return true;
}

// A frame's range never reaches beyond the faulting thread's stack: a broken
// frame pointer must not make the report dump the rest of the address space.
uintptr_t clipToStack(uintptr_t begin, uintptr_t end, const StackRange& stack) {
    // A frame that starts outside the stack gets an empty range: begin comes back as the end, and
    // appendStackBytes then prints no bytes.
    if (begin < stack.low || begin >= stack.high)
        return begin;
    // With a stack of 0x00120000 to 0x00130000, a frame from 0x0012FF00 to 0x7F000000 is cut to
    // end at 0x00130000. An end below begin passes unchanged and also yields no bytes.
    return end > stack.high ? stack.high : end;
}

} // namespace

// The caller owns the result and gives it back through release().
ICrashHandler* createCrashHandler(const char* header1, const char* header2) {
    return new CCrashHandler(header1, header2, false);
}

// Copies both header texts, so the caller's strings need not outlive the call. A failed lookup
// does not make construction fail; the report then lacks its module information.
CCrashHandler::CCrashHandler(const char* header1, const char* header2, bool writeMiniDump)
    : m_createToolhelp32Snapshot(nullptr),
      m_module32First(nullptr),
      m_module32Next(nullptr),
      m_header1(header1 ? header1 : ""),
      m_header2(header2 ? header2 : ""),
      m_writeMiniDump(writeMiniDump) {
    // kernel32 stays loaded for the life of the process, so the entry points
    // outlive the reference taken here.
    CScopedLibrary kernel(LoadLibraryW(L"kernel32.dll"));
    m_createToolhelp32Snapshot = kernel.entry<CreateSnapshot>("CreateToolhelp32Snapshot");
    m_module32First = kernel.entry<WalkModules>("Module32FirstW");
    m_module32Next = kernel.entry<WalkModules>("Module32NextW");
    // All three entry points or none: firstModule tests just the snapshot function and then calls
    // the walk functions without a check of their own.
    if (!m_createToolhelp32Snapshot || !m_module32First || !m_module32Next) {
        m_createToolhelp32Snapshot = nullptr;
        m_module32First = nullptr;
        m_module32Next = nullptr;
    }
}

// The object must have come from new, as in createCrashHandler, and must not be used after this
// call.
void CCrashHandler::release() {
    delete this;
}

void CCrashHandler::handle(const wchar_t* reportPath, EXCEPTION_POINTERS* exceptionPointers) {
    // The methods called below dereference both records without checking them again, so a missing
    // one ends the work here.
    if (!exceptionPointers || !exceptionPointers->ExceptionRecord || !exceptionPointers->ContextRecord)
        return;
    // Building the strings can throw, for instance when memory runs out. The interface promises
    // that nothing escapes, so whatever was not finished by then is dropped.
    try {
        MODULEENTRY32W module;
        const bool found = findFaultingModule(exceptionPointers->ExceptionRecord->ExceptionAddress, module);
        // The record is passed on only when a module matched; otherwise it is unfilled or holds
        // some other module of the walk.
        const std::string report = buildReport(found ? &module : nullptr, exceptionPointers);
        // Comes before the file, so the debugger output gets the report even when there is no path
        // or the file cannot be opened.
        OutputDebugStringA(report.c_str());
        if (!reportPath)
            return;
        // Text mode: every line feed reaches the file as CR LF. Others may
        // read the report while it is written, but not write it.
        if (FILE* file = _wfsopen(reportPath, L"w+", _SH_DENYWR)) {
            std::fwrite(report.data(), 1, report.size(), file);
            std::fclose(file);
        }
        // Does not depend on the report file having opened. The name is appended whole, so
        // crash.txt gets crash.txt.dmp. A null reportPath has already returned above, and no
        // minidump is written then.
        if (m_writeMiniDump)
            writeMiniDump((std::wstring(reportPath) + L".dmp").c_str());
    } catch (...) {
    }
}

// On success the caller owns the snapshot and must close it; both callers hand it to a
// CScopedHandle. The record is filled by then, so their loops look at it before asking for the
// next one.
HANDLE CCrashHandler::firstModule(MODULEENTRY32W& module) const {
    if (!m_createToolhelp32Snapshot)
        return INVALID_HANDLE_VALUE;
    // Process id 0 stands for the calling process.
    HANDLE snapshot = m_createToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !snapshot)
        return INVALID_HANDLE_VALUE;
    // Toolhelp requires the size to be set before the call and fails without it.
    module.dwSize = sizeof(module);
    if (!m_module32First(snapshot, &module)) {
        CloseHandle(snapshot);
        return INVALID_HANDLE_VALUE;
    }
    return snapshot;
}

// Walks a fresh snapshot and stops at the first module whose range holds the address. When it
// returns false, the contents of module mean nothing to the caller.
bool CCrashHandler::findFaultingModule(const void* address, MODULEENTRY32W& module) const {
    CScopedHandle snapshot(firstModule(module));
    if (!snapshot.isValid())
        return false;
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    do {
        const uintptr_t base = reinterpret_cast<uintptr_t>(module.modBaseAddr);
        // The base belongs to the module and the end does not: with base 0x00400000 and size
        // 0x5000, 0x00404FFF matches and 0x00405000 does not. Subtracting after the first test
        // avoids a base + size that could wrap around.
        if (at >= base && at - base < module.modBaseSize)
            return true;
        module.dwSize = sizeof(module);
    } while (m_module32Next(snapshot.get(), &module));
    return false;
}

// Puts the parts together in a fixed order, with the stack dump last because it follows pointers
// that the crash may have damaged. An exception from any other part leaves this method and reaches
// the catch in handle.
std::string CCrashHandler::buildReport(const MODULEENTRY32W* module,
                                       const EXCEPTION_POINTERS* exceptionPointers) const {
    const EXCEPTION_RECORD& record = *exceptionPointers->ExceptionRecord;
    std::string report;
    appendFormatted(report, "%s %s\n", m_header1.c_str(), m_header2.c_str());
    // The string made by narrowText lives until the end of this full expression, so its c_str() is
    // valid during the call; it must not be moved into a pointer variable first. Without a module
    // the name is empty and the base is 0.
    appendFormatted(report, "\n\nFatal Exception at 0x%08lx (%s, base address: 0x%08lx):\n\n",
                    hex32(reinterpret_cast<uintptr_t>(record.ExceptionAddress)),
                    module ? narrowText(module->szModule).c_str() : "",
                    module ? hex32(reinterpret_cast<uintptr_t>(module->modBaseAddr)) : 0ul);
    report += getExceptionCodeText(record.ExceptionCode);
    report += "\n\n";

    if (record.NumberParameters > 0) {
        report += "Additional Information:\n";
        // ExceptionInformation has EXCEPTION_MAXIMUM_PARAMETERS elements, so a larger count in a
        // damaged record must not lead the loop below past its end.
        const DWORD count = record.NumberParameters < EXCEPTION_MAXIMUM_PARAMETERS ? record.NumberParameters
                                                                                   : EXCEPTION_MAXIMUM_PARAMETERS;
        DWORD next = 0;
        // For an access violation the first parameter tells the kind of access and the second the
        // address. Both are put into words here, and next = 2 keeps the loop from printing them
        // again as raw numbers.
        if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && count >= 2) {
            const ULONG_PTR address = record.ExceptionInformation[1];
            if (address != 0 && address != 0xFFFFFFFF) {
                report += record.ExceptionInformation[0] == 0 ? "Attempted to read at " : "Attempted to write at ";
                appendFormatted(report, "0x%08lx\n", hex32(address));
            } else {
                // Reached for 0 and for 0xFFFFFFFF; both are printed as address zero, without
                // telling a read from a write.
                report += "Attempted to read/write at 0x00000000\n";
            }
            next = 2;
        }
        for (DWORD i = next; i < count; ++i)
            appendFormatted(report, "0x%08lx\n", hex32(record.ExceptionInformation[i]));
        report += "\n";
    }

    // Compares the whole value, not single bits: a noncontinuable flag combined with another flag
    // falls through to the raw number.
    if (record.ExceptionFlags == 0)
        report += "The exception is continuable.";
    else if (record.ExceptionFlags == EXCEPTION_NONCONTINUABLE)
        report += "The exception is noncontinuable.";
    else
        appendFormatted(report, "Unknown exception flags: 0x%08lx", hex32(record.ExceptionFlags));
    report += "\n\n";

    report += "Context:\n\n";
    appendContext(report, *exceptionPointers->ContextRecord);

    report += writeModuleList();
    report += "\n";
    // A failure in the stack walk costs the report just its stack part; the exception, registers
    // and module list gathered so far are kept.
    try {
        report += writeStackDump(exceptionPointers->ContextRecord);
    } catch (...) {
        report += "Exception caught during stack dump.\n";
    }
    return report;
}

void CCrashHandler::appendContext(std::string& report, const CONTEXT& context) const {
    const DWORD flags = context.ContextFlags;
    if (flags & CONTEXT_DEBUG_REGISTERS) {
        report += "Debug Registers:\n";
        appendFormatted(report, "Dr0: 0x%08lx\n", context.Dr0);
        appendFormatted(report, "Dr1: 0x%08lx\n", context.Dr1);
        appendFormatted(report, "Dr2: 0x%08lx\n", context.Dr2);
        appendFormatted(report, "Dr3: 0x%08lx\n", context.Dr3);
        appendFormatted(report, "Dr6: 0x%08lx\n", context.Dr6);
        appendFormatted(report, "Dr7: 0x%08lx\n", context.Dr7);
        report += "\n";
    }
    if (flags & CONTEXT_FLOATING_POINT) {
        const FLOATING_SAVE_AREA& fpu = context.FloatSave;
        report += "Floating Point State:\n";
        appendFormatted(report, "Control:      0x%08lx\n", fpu.ControlWord);
        appendFormatted(report, "Status:       0x%08lx\n", fpu.StatusWord);
        appendFormatted(report, "Tag:          0x%08lx\n", fpu.TagWord);
        appendFormatted(report, "ErrorOffset:  0x%08lx\n", fpu.ErrorOffset);
        appendFormatted(report, "DataOffset:   0x%08lx\n", fpu.DataOffset);
        appendFormatted(report, "DataSelector: 0x%08lx\n", fpu.DataSelector);
        report += "Registers:\n";
        // The x87 registers lie packed at 10 bytes each, so register 3 starts at byte 30. printf
        // has no portable conversion for that format, hence the step through double, which gives
        // up some precision.
        for (int i = 0; i < 8; ++i)
            appendFormatted(report, "  %d: %e\n", i, extendedToDouble(fpu.RegisterArea + 10 * i));
        appendFormatted(report, "Cr0NpxState: 0x%08lx\n", fpu.Cr0NpxState);
        report += "\n";
    }
    if (flags & CONTEXT_SEGMENTS) {
        report += "Segment registers:\n";
        appendFormatted(report, "GS: 0x%08lx\n", context.SegGs);
        appendFormatted(report, "FS: 0x%08lx\n", context.SegFs);
        appendFormatted(report, "ES: 0x%08lx\n", context.SegEs);
        appendFormatted(report, "DS: 0x%08lx\n", context.SegDs);
        report += "\n";
    }
    if (flags & CONTEXT_INTEGER) {
        report += "Integer registers:\n";
        appendFormatted(report, "EAX: 0x%08lx\n", context.Eax);
        appendFormatted(report, "EBX: 0x%08lx\n", context.Ebx);
        appendFormatted(report, "ECX: 0x%08lx\n", context.Ecx);
        appendFormatted(report, "EDX: 0x%08lx\n", context.Edx);
        appendFormatted(report, "EDI: 0x%08lx\n", context.Edi);
        appendFormatted(report, "ESI: 0x%08lx\n", context.Esi);
        report += "\n";
    }
    if (flags & CONTEXT_CONTROL) {
        report += "Control registers:\n";
        appendFormatted(report, "EBP:    0x%08lx\n", context.Ebp);
        appendFormatted(report, "EIP:    0x%08lx\n", context.Eip);
        appendFormatted(report, "ESP:    0x%08lx\n", context.Esp);
        appendFormatted(report, "SegCS:  0x%08lx\n", context.SegCs);
        appendFormatted(report, "SegSS:  0x%08lx\n", context.SegSs);
        appendFormatted(report, "EFlags: 0x%08lx\n", context.EFlags);
        report += "\n";
    }
    if (flags & CONTEXT_EXTENDED_REGISTERS) {
        report += "Extended registers:";
        for (int i = 0; i < MAXIMUM_SUPPORTED_EXTENSION; ++i) {
            // Sixteen bytes to a line in groups of four: bytes 4, 8 and 12 get a space before them
            // and byte 16 a new line. Byte 0 takes the new line too, which ends the heading.
            if (i % 16 == 0)
                report += "\n";
            else if (i % 4 == 0)
                report += " ";
            appendFormatted(report, "%02x", context.ExtendedRegisters[i]);
        }
        report += "\n\n";
    }
}

// Returns string literals, so there is nothing to free and no allocation that could fail. A code
// without a case of its own, such as one a program raises itself, gets the default text.
const char* CCrashHandler::getExceptionCodeText(DWORD exceptionCode) {
    switch (exceptionCode) {
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return "The thread tried to read or write data that is misaligned on hardware that does not provide "
               "alignment. For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on "
               "4-byte boundaries, and so on.";
    case EXCEPTION_BREAKPOINT:
        return "A breakpoint was encountered.";
    case EXCEPTION_SINGLE_STEP:
        return "A trace trap or other single-instruction mechanism signaled that one instruction has been "
               "executed.";
    case EXCEPTION_ACCESS_VIOLATION:
        return "The thread tried to read from or write to a virtual address for which it does not have the "
               "appropriate access.";
    case EXCEPTION_IN_PAGE_ERROR:
        return "The thread tried to access a page that was not present, and the system was unable to load the "
               "page. For example, this exception might occur if a network connection is lost while running a "
               "program over the network.";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "The thread tried to execute an invalid instruction.";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION:
        return "The thread tried to continue execution after a noncontinuable exception occurred.";
    case EXCEPTION_INVALID_DISPOSITION:
        return "An exception handler returned an invalid disposition to the exception dispatcher. Programmers "
               "using a high-level language such as C should never encounter this exception.";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return "The thread tried to access an array element that is out of bounds and the underlying hardware "
               "supports bounds checking.";
    case EXCEPTION_FLT_DENORMAL_OPERAND:
        return "One of the operands in a floating-point operation is denormal. A denormal value is one that is "
               "too small to represent as a standard floating-point value.";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return "The thread tried to divide a floating-point value by a floating-point divisor of zero.";
    case EXCEPTION_FLT_INEXACT_RESULT:
        return "The result of a floating-point operation cannot be represented exactly as a decimal fraction.";
    case EXCEPTION_FLT_INVALID_OPERATION:
        return "This exception represents any floating-point exception not included in this list.";
    case EXCEPTION_FLT_OVERFLOW:
        return "The exponent of a floating-point operation is greater than the magnitude allowed by the "
               "corresponding type.";
    case EXCEPTION_FLT_STACK_CHECK:
        return "The stack overflowed or underflowed as the result of a floating-point operation.";
    case EXCEPTION_FLT_UNDERFLOW:
        return "The exponent of a floating-point operation is less than the magnitude allowed by the "
               "corresponding type.";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "The thread tried to divide an integer value by an integer divisor of zero.";
    case EXCEPTION_INT_OVERFLOW:
        return "The result of an integer operation caused a carry out of the most significant bit of the result.";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "The thread tried to execute an instruction whose operation is not allowed in the current machine "
               "mode.";
    case EXCEPTION_STACK_OVERFLOW:
        return "The thread used up its stack.";
    default:
        return "Unknown exception code.";
    }
}

// Takes its own snapshot instead of sharing the one of findFaultingModule, whose walk stops at the
// match.
std::string CCrashHandler::writeModuleList() const {
    std::string list;
    MODULEENTRY32W module;
    CScopedHandle snapshot(firstModule(module));
    if (!snapshot.isValid())
        return list;
    list += "Module Addresses:\n";
    do {
        const uintptr_t base = reinterpret_cast<uintptr_t>(module.modBaseAddr);
        // The second address is the first one after the module: base 0x00400000 and size 0x5000
        // print as 00400000-00405000. Names shorter than 12 characters are padded on the left,
        // longer ones are printed in full.
        appendFormatted(list, "%12s : %08x-%08x\n", narrowText(module.szModule).c_str(),
                        static_cast<unsigned>(base), static_cast<unsigned>(base + module.modBaseSize));
        // The size is set again before each step, as the walk functions expect it in the record
        // they are given.
        module.dwSize = sizeof(module);
    } while (m_module32Next(snapshot.get(), &module));
    return list;
}

// Walks the frames with DbgHelp when all of its entry points are found, and otherwise follows the
// saved EBP values by hand. Each round prints a code address and the raw bytes between one frame
// pointer and the next.
std::string CCrashHandler::writeStackDump(const CONTEXT* context) const {
    std::string dump;
    // Stays loaded until the method returns, since the function pointers below, symCleanup among
    // them, point into it.
    CScopedLibrary dbgHelp(LoadLibraryW(L"DbgHelp.dll"));
    if (!dbgHelp.get())
        return dump;
    StackWalk64Function stackWalk = dbgHelp.entry<StackWalk64Function>("StackWalk64");
    PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTableAccess =
        dbgHelp.entry<PFUNCTION_TABLE_ACCESS_ROUTINE64>("SymFunctionTableAccess64");
    PGET_MODULE_BASE_ROUTINE64 getModuleBase = dbgHelp.entry<PGET_MODULE_BASE_ROUTINE64>("SymGetModuleBase64");
    SymInitializeFunction symInitialize = dbgHelp.entry<SymInitializeFunction>("SymInitialize");
    SymCleanupFunction symCleanup = dbgHelp.entry<SymCleanupFunction>("SymCleanup");
    // The five functions are used together, so a single missing one switches to the walk by hand.
    const bool walkWithDbgHelp = stackWalk && functionTableAccess && getModuleBase && symInitialize && symCleanup;

    if (!(context->ContextFlags & CONTEXT_CONTROL))
        return dump;
    dump += "Stack Dump:\n";
    // StackWalk64 may change the context it is given, and the caller's record is const.
    CONTEXT copy = *context;
    const HANDLE process = GetCurrentProcess();
    const HANDLE thread = GetCurrentThread();
    STACKFRAME64 frame = {};
    if (walkWithDbgHelp) {
        frame.AddrPC.Offset = copy.Eip;
        frame.AddrPC.Mode = AddrModeFlat;
        frame.AddrFrame.Offset = copy.Ebp;
        frame.AddrFrame.Mode = AddrModeFlat;
        // Without a symbol session there is nothing to clean up, so this may return directly; the
        // dump then holds just its heading.
        if (!symInitialize(process, nullptr, TRUE))
            return dump;
    }

    // These bounds belong to the calling thread, as does the GetCurrentThread handle above.
    const StackRange stack = currentThreadStack();
    uintptr_t framePointer = copy.Ebp;
    uintptr_t currentAddress = copy.Eip;
    // Declared outside the loop so that the inner catch can print where the dump stood.
    uintptr_t address = 0;
    uintptr_t end = 0;
    try {
        for (int iteration = 0; iteration < kMaxStackFrames; ++iteration) {
            try {
                bool lastFrame = false;
                uintptr_t nextFramePointer = 0;
                if (walkWithDbgHelp) {
                    // Taken before the call because StackWalk64 overwrites frame: the old frame
                    // pointer becomes the start of the range and the new one its end.
                    address = static_cast<uintptr_t>(frame.AddrFrame.Offset);
                    if (stackWalk(IMAGE_FILE_MACHINE_I386, process, thread, &frame, &copy, nullptr,
                                  functionTableAccess, getModuleBase, nullptr)) {
                        end = clipToStack(address, static_cast<uintptr_t>(frame.AddrFrame.Offset), stack);
                    } else {
                        // No further frame: the empty range prints no bytes, but the current
                        // address still gets its line before the loop ends.
                        end = address;
                        lastFrame = true;
                    }
                } else {
                    // Eight bytes cover the saved EBP at offset 0 and the return address at offset
                    // 4. A frame pointer of 0, the usual end of the chain, fails this test and
                    // stops the walk.
                    if (!isReadable(framePointer, 8))
                        break;
                    address = framePointer;
                    nextFramePointer = *reinterpret_cast<const DWORD*>(framePointer);
                    // If EBP is 0x0012FF40 and the value saved there is 0x0012FF60, the range is
                    // 32 bytes, printed as two lines.
                    end = clipToStack(address, nextFramePointer, stack);
                }

                appendFormatted(dump, "Current Address: %08x\n", static_cast<unsigned>(currentAddress));
                const bool complete = appendStackBytes(dump, address, end);
                dump += "\n";
                // After unreadable stack bytes the walk does not go on to further frames.
                if (!complete || lastFrame)
                    break;

                if (walkWithDbgHelp) {
                    currentAddress = static_cast<uintptr_t>(frame.AddrReturn.Offset);
                } else {
                    // If the next frame cannot be read, the 0 set here is not printed: the check
                    // at the top of the next round ends the walk first.
                    framePointer = nextFramePointer;
                    currentAddress =
                        isReadable(framePointer, 8) ? *reinterpret_cast<const DWORD*>(framePointer + 4) : 0;
                }
            } catch (...) {
                // Keeps the frames dumped so far and adds the position of the failure to them.
                dump += "Exception caught during stack dump.";
                appendFormatted(dump, "Iteration %d Ptr:%08x End:%08x", iteration, static_cast<unsigned>(address),
                                static_cast<unsigned>(end));
                dump += "\n";
                break;
            }
        }
    } catch (...) {
        // Reached when the inner handler itself throws, for example while appending its text. The
        // symbol session must be closed before the exception goes on to buildReport.
        if (walkWithDbgHelp)
            symCleanup(process);
        throw;
    }
    if (walkWithDbgHelp)
        symCleanup(process);
    return dump;
}

// The library and the file are released by their scoped owners on return.
void CCrashHandler::writeMiniDump(const wchar_t* path) const {
    CScopedLibrary dbgHelp(LoadLibraryW(L"DbgHelp.dll"));
    MiniDumpWriteDumpFunction writeDump = dbgHelp.entry<MiniDumpWriteDumpFunction>("MiniDumpWriteDump");
    // CREATE_ALWAYS replaces a dump already at this path, and the share mode of 0 keeps others
    // from opening the file while it is being written.
    CScopedHandle file(
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.isValid() && writeDump)
        writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(), MiniDumpNormal, nullptr, nullptr, nullptr);
}

} // namespace crashhandler
