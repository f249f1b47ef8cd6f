// An image of RGBA pixels in a buffer: row y starts at getFirstRow() + y *
// getStride(); the stride is negative when row 0 is the last row in memory.
// Colours are 0x00BBGGRR values (the layout of a Windows COLORREF).
#pragma once

#include "kivo/gui/IImage.h"
#include "kivo/gui/IRGBAPixelFormat.h"

#include <cstdint>

namespace kivo {
namespace gui {

class IRGBAImage : public virtual IImage {
public:
    virtual P<IRGBAPixelFormat> getRGBAPixelFormat() const = 0;
    virtual const uint8_t* getBuffer() const = 0;
    virtual uint8_t* getBuffer() = 0;
    virtual int32_t getBufferSize() const = 0;
    // Every pixel becomes colour with an alpha of opacity (0 to 1); the image
    // is opaque afterwards exactly when opacity is 1.
    virtual void fill(const uint32_t& colour, double opacity) = 0;
    // Replaces the alpha of every pixel and keeps its colour.
    virtual void setOpacity(double opacity) = 0;
    virtual const uint8_t* getFirstRow() const = 0;
    virtual uint8_t* getFirstRow() = 0;
    // Sets the flag only; no pixel changes.
    virtual void setOpaque(bool opaque) = 0;
    // Reads the pixels to set the flag.
    virtual void updateOpaque() = 0;
    virtual int32_t getStride() const = 0;
    virtual void flipHorizontally() = 0;
    // Moves no pixel: row 0 and the stride's sign change.
    virtual void flipVertically() = 0;
};

} // namespace gui
} // namespace kivo
