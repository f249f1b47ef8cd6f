// The library's hidden message windows that one thread owns, as a host that
// keeps count of its window handles sees them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kivo {
namespace test {

// Every window of the message-window class that the thread owns.
inline std::vector<HWND> libraryWindowsOf(DWORD thread) {
    std::vector<HWND> windows;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM context) -> BOOL CALLBACK {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == L"kivo.win32.CMessageWindow.WindowClass")
                reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

inline int libraryWindowCount(DWORD thread = GetCurrentThreadId()) {
    return static_cast<int>(libraryWindowsOf(thread).size());
}

} // namespace test
} // namespace kivo
