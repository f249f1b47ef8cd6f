/*
 * Binds two shell32 functions by ordinal on the first call and keeps them in one table, returned
 * by reference so that an assignment reaches later callers.
 */
#include "kivo/win32/ShellChangeNotifyFunctions.h"

#include "kivo/win32/ProcedureAddress.h"

namespace kivo {
namespace win32 {

namespace {

constexpr WORD kRegisterOrdinal = 2;
constexpr WORD kDeregisterOrdinal = 4;

ShellChangeNotifyFunctions bindShellFunctions() {
    // The module reference is kept, because the table's pointers lead into shell32.
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    ShellChangeNotifyFunctions functions;
    functions.registerWindow =
        procedureOf<decltype(functions.registerWindow)>(shell, MAKEINTRESOURCEA(kRegisterOrdinal));
    functions.deregister = procedureOf<decltype(functions.deregister)>(shell, MAKEINTRESOURCEA(kDeregisterOrdinal));
    return functions;
}

} // namespace

ShellChangeNotifyFunctions& shellChangeNotifyFunctions() {
    static ShellChangeNotifyFunctions functions = bindShellFunctions();
    return functions;
}

} // namespace win32
} // namespace kivo
