// MinGW maps printf, sprintf and snprintf to its own ANSI implementation;
// the underscore forms always reach msvcrt.
#include "kivo/RuntimePrint.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace kivo {

int runtimePrint(char* buffer, size_t size, const char* format, ...) {
    if (size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int written = _vsnprintf(buffer, size - 1, format, args);
    va_end(args);
    // A truncated text has no terminator and a negative count.
    if (written < 0 || static_cast<size_t>(written) >= size)
        written = static_cast<int>(size - 1);
    buffer[written] = 0;
    return written;
}

int runtimePrint(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
    if (size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int written = _vsnwprintf(buffer, size - 1, format, args);
    va_end(args);
    if (written < 0 || static_cast<size_t>(written) >= size)
        written = static_cast<int>(size - 1);
    buffer[written] = 0;
    return written;
}

} // namespace kivo
