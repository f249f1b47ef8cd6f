// A function that older Windows may lack, looked up by name at run time.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

// The named entry point of module as a function pointer of type F; null
// when the module is null or has no such entry.
template <class F>
F procedureOf(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace win32
} // namespace kivo
