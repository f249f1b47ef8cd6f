// A pixel format of up to four channels inside one little-endian integer of
// (bits per pixel + 7) / 8 bytes: channel c takes the bits [shift, shift +
// bits). Channels are numbered 0 red, 1 green, 2 blue, 3 alpha; a channel of
// 0 bits is absent.
#pragma once

#include "kivo/gui/IPixelFormat.h"

#include <cstdint>

namespace kivo {
namespace gui {

class IRGBAPixelFormat : public virtual IPixelFormat {
public:
    virtual int32_t getBitsPerPixel() const = 0;
    virtual int32_t getRedBits() const = 0;
    virtual int32_t getGreenBits() const = 0;
    virtual int32_t getBlueBits() const = 0;
    virtual int32_t getAlphaBits() const = 0;
    virtual int32_t getRedShift() const = 0;
    virtual int32_t getGreenShift() const = 0;
    virtual int32_t getBlueShift() const = 0;
    virtual int32_t getAlphaShift() const = 0;
    // channel must be 0 to 3; it is not checked.
    virtual int32_t getChannelBits(int channel) const = 0;
    virtual int32_t getChannelShift(int channel) const = 0;
};

} // namespace gui
} // namespace kivo
