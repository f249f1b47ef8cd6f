// A display mode copied from a DEVMODEW record, whatever its dmFields mask
// says: a record Windows did not fill reads as zeros.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IDisplaySetting.h"

#include <windows.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CDisplaySetting : public CObject, public virtual IDisplaySetting {
public:
    explicit CDisplaySetting(DEVMODEW mode);

    DisplaySize getSize() override;
    DisplayPosition getPosition() override;
    int getFrequency() override;
    int getBitsPerPixel() override;
    int getLogPixels() override;

private:
    int32_t m_width;
    int32_t m_height;
    int32_t m_x;
    int32_t m_y;
    int32_t m_frequency;
    int32_t m_bitsPerPixel;
    int32_t m_logPixels;
};

} // namespace win32
} // namespace kivo
