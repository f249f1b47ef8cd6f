// Deletes a device context made with CreateCompatibleDC or CreateDC when it goes.
#pragma once

#include <windows.h>

namespace kivo {
namespace win32 {

class CScopedDC {
public:
    explicit CScopedDC(HDC dc) : m_dc(dc) {}
    ~CScopedDC() {
        if (m_dc)
            DeleteDC(m_dc);
    }
    CScopedDC(const CScopedDC&) = delete;
    CScopedDC& operator=(const CScopedDC&) = delete;

    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

} // namespace win32
} // namespace kivo
