// SHChangeNotifyRegister and SHChangeNotifyDeregister as the file watcher
// calls them. Which sources, events and entries a registration asks for
// cannot be seen from outside the shell, so tests put recorders here.
#pragma once

#include <windows.h>
#include <shlobj.h>

namespace kivo {
namespace win32 {

struct ShellChangeNotifyFunctions {
    // The shell's registration id, 0 when it refuses.
    ULONG(WINAPI* registerWindow)(HWND window, int sources, LONG events, UINT message, int entryCount,
                                  const SHChangeNotifyEntry* entries);
    BOOL(WINAPI* deregister)(ULONG id);
};

// Shell32's own, bound by ordinal (older shells export them by no name),
// unless a test has put others here. A function the shell lacks is null.
ShellChangeNotifyFunctions& shellChangeNotifyFunctions();

} // namespace win32
} // namespace kivo
