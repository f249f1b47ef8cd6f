/*
 * Copies the fields of a DEVMODEW once, on construction, into signed 32-bit members. The getters
 * combine or hand back these copies and ask Windows nothing, so a setting stays as it was when the
 * record was read.
 */
#include "kivo/win32/CDisplaySetting.h"

namespace kivo {
namespace win32 {

CDisplaySetting::CDisplaySetting(DEVMODEW mode)
    : m_width(int32_t(mode.dmPelsWidth)), m_height(int32_t(mode.dmPelsHeight)), m_x(mode.dmPosition.x),
      m_y(mode.dmPosition.y), m_frequency(int32_t(mode.dmDisplayFrequency)), m_bitsPerPixel(int32_t(mode.dmBitsPerPel)),
      m_logPixels(mode.dmLogPixels) {}

DisplaySize CDisplaySetting::getSize() {
    return DisplaySize{m_width, m_height};
}

DisplayPosition CDisplaySetting::getPosition() {
    return DisplayPosition{m_x, m_y};
}

int CDisplaySetting::getFrequency() {
    return m_frequency;
}

int CDisplaySetting::getBitsPerPixel() {
    return m_bitsPerPixel;
}

int CDisplaySetting::getLogPixels() {
    return m_logPixels;
}

} // namespace win32
} // namespace kivo
