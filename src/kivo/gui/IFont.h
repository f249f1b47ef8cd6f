// A font as the drawing code sees it: face, style, antialiasing, size and
// vertical metrics, and variants of itself in another size or style.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {
namespace gui {

class IFont : public virtual IBase {
public:
    enum Style : int32_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    virtual String getName() = 0;
    // Style bits.
    virtual int32_t getStyle() = 0;
    // 1 antialiased, 0 not, -1 whatever the system does by default.
    virtual int32_t getAntialiasing() = 0;
    // Cell height in pixels of a 96-DPI screen.
    virtual int32_t getSize() = 0;
    // The metrics in device pixels.
    virtual int32_t getAscent() = 0;
    virtual int32_t getDescent() = 0;
    virtual int32_t getExternalLeading() = 0;
    // This font in another size (for 96 DPI) or style; -1 keeps this font's.
    virtual P<IFont> createDerivedFont(int32_t size, int32_t style) = 0;
};

} // namespace gui
} // namespace kivo
