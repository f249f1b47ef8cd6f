#include "CrashFilter.h"

#include <windows.h>

#include <cstdio>

namespace kivo {
namespace test {

namespace {

// Writes straight to the standard error handle: the faulting thread may hold
// the C runtime's stream locks.
void writeError(const char* text, int length) {
    DWORD written = 0;
    if (length > 0)
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

LONG WINAPI reportAndExit(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    void* address = record->ExceptionAddress;
    HMODULE module = nullptr;
    char modulePath[MAX_PATH] = "unknown module";
    // A jump to a null pointer faults at address 0, which Wine attributes to
    // the program: only an address inside a module's image names the module.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module) ||
        static_cast<char*>(address) < reinterpret_cast<char*>(module) ||
        GetModuleFileNameA(module, modulePath, MAX_PATH) == 0) {
        module = nullptr;
        lstrcpyA(modulePath, "unknown module");
    }
    char text[MAX_PATH + 160];
    int length = std::snprintf(text, sizeof(text),
                               "\ncrash: exception 0x%08lX at address %p in %s (offset 0x%lX)\n",
                               static_cast<unsigned long>(record->ExceptionCode), address, modulePath,
                               module ? static_cast<unsigned long>(static_cast<char*>(address) -
                                                                   reinterpret_cast<char*>(module))
                                      : 0ul);
    writeError(text, length < static_cast<int>(sizeof(text)) ? length : static_cast<int>(sizeof(text)) - 1);
    // The exception code is the exit code, as Windows itself ends a faulting
    // process; no exit handler runs on a state that may be broken.
    TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void installCrashFilter() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(reportAndExit);
}

} // namespace test
} // namespace kivo
