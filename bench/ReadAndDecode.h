// The baseline of reading a whole text file: one ReadFile of its size and one
// MultiByteToWideChar from UTF-8, shared by the rows that open whole files.
#pragma once

#include "Bench.h"

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

// Reads and decodes the open file, then closes it.
inline void readAndDecode(HANDLE file) {
    DWORD size = GetFileSize(file, nullptr);
    std::vector<char> bytes(size);
    DWORD read = 0;
    ReadFile(file, bytes.data(), size, &read, nullptr);
    CloseHandle(file);
    std::wstring text(size, L'\0');
    int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(read), &text[0], static_cast<int>(size));
    keep(units);
}

} // namespace bench
