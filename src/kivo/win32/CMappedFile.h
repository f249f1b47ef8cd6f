// A file mapped read-only into memory as a whole, so that its bytes can be
// read in place however large it is. Empty when the file cannot be opened or
// mapped, and when it has no bytes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace kivo {
namespace win32 {

class CMappedFile {
public:
    explicit CMappedFile(const wchar_t* path);
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    const uint8_t* data() const { return m_view; }
    size_t size() const { return m_size; }

private:
    HANDLE m_file;
    HANDLE m_mapping;
    const uint8_t* m_view;
    size_t m_size;
};

} // namespace win32
} // namespace kivo
