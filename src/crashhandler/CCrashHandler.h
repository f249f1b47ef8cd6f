// The crash report of one unhandled structured exception: the exception, the
// processor context, the loaded modules and the raw stack, as plain text
// built on the faulting thread without any lock of the library.
#pragma once

#include "crashhandler/ICrashHandler.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>

namespace crashhandler {

class CCrashHandler : public ICrashHandler {
public:
    // Null header texts count as empty.
    CCrashHandler(const char* header1, const char* header2, bool writeMiniDump);

    void release() override;
    void handle(const wchar_t* reportPath, EXCEPTION_POINTERS* exceptionPointers) override;

    // Whether a module of this process holds the address; its record then.
    bool findFaultingModule(const void* address, MODULEENTRY32W& module) const;
    // The report; module is null when no module holds the faulting address.
    // Both records of the pointers must be there.
    std::string buildReport(const MODULEENTRY32W* module, const EXCEPTION_POINTERS* exceptionPointers) const;
    static const char* getExceptionCodeText(DWORD exceptionCode);
    // "Module Addresses:" and a line per module; empty without a module snapshot.
    std::string writeModuleList() const;
    // The frames of the stack from the context on; empty without DbgHelp or
    // without the control registers in the context.
    std::string writeStackDump(const CONTEXT* context) const;
    void writeMiniDump(const wchar_t* path) const;

private:
    using CreateSnapshot = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
    using WalkModules = BOOL(WINAPI*)(HANDLE snapshot, MODULEENTRY32W* module);

    // The first module record of a new snapshot of this process's modules;
    // an invalid handle when there is none.
    HANDLE firstModule(MODULEENTRY32W& module) const;
    void appendContext(std::string& report, const CONTEXT& context) const;

    CreateSnapshot m_createToolhelp32Snapshot;
    WalkModules m_module32First;
    WalkModules m_module32Next;
    std::string m_header1;
    std::string m_header2;
    bool m_writeMiniDump;
};

} // namespace crashhandler
