// CreateIconIndirect as the icon factory calls it for embedded icons. It
// fails only when GDI runs out of objects or memory, so tests put a failing
// function in its place to show that the load then fails cleanly.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

using CreateIconIndirectFunction = HICON(WINAPI*)(PICONINFO info);

// ::CreateIconIndirect unless a test has put another function here.
CreateIconIndirectFunction& createIconIndirectFunction();

} // namespace win32
} // namespace kivo
