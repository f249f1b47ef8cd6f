// HtmlHelpW as the compiled-help objects call it. Its viewer is a window of
// its own that a test cannot look into, so tests put a recorder in its place
// to see which window, target, command and data reach it.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

using HtmlHelpFunction = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// The system's HtmlHelpW unless a test has put another function here.
HtmlHelpFunction& htmlHelpFunction();

// HtmlHelpW of the HTML Help control, located on the first call and kept
// loaded; without the control it does nothing and answers null.
HWND WINAPI systemHtmlHelp(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

} // namespace win32
} // namespace kivo
