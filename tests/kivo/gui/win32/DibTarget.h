// A top-down 32-bit DIB section selected into a memory DC of its own, as a
// device context to draw on whose pixels a test can read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kivo {
namespace test {

class DibTarget {
public:
    DibTarget(int width, int height, uint32_t fill) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t*>(bits);
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
        for (int i = 0; i < width * height; ++i)
            m_bits[i] = fill;
    }
    ~DibTarget() {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    DibTarget(const DibTarget&) = delete;
    DibTarget& operator=(const DibTarget&) = delete;

    HDC dc() const { return m_dc; }
    // The pixel as 0xAARRGGBB (bytes blue, green, red, alpha).
    uint32_t& at(int x, int y) { return m_bits[y * m_width + x]; }
    std::vector<uint32_t> pixels() const { return std::vector<uint32_t>(m_bits, m_bits + m_width * m_height); }
    // Colour bytes only: GDI leaves the fourth byte as it likes.
    uint32_t colourAt(int x, int y) { return at(x, y) & 0xFFFFFF; }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap;
    uint32_t* m_bits;
    HDC m_dc;
    HGDIOBJ m_previous;
};

} // namespace test
} // namespace kivo
