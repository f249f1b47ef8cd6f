// 2-D drawing in one colour at a time: pixels, lines, rectangles, ellipses,
// text, images and icons, with an opacity, a movable origin, a stack of clip
// rectangles and saved states. Coordinates are logical: the origin is added
// before they reach the device. Colours are 0x00BBGGRR values.
#pragma once

#include "kivo/CPoint.h"
#include "kivo/CRect.h"
#include "kivo/CSize.h"
#include "kivo/IBase.h"
#include "kivo/IIcon.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/gui/IDrawState.h"
#include "kivo/gui/IFont.h"
#include "kivo/gui/IImage.h"

#include <cstdint>

namespace kivo {
namespace gui {

class IDraw : public virtual IBase {
public:
    virtual void setColor(const uint32_t& colour) = 0;
    virtual uint32_t getColor() = 0;
    // Clamped to 0 .. 1; the drawn opacity is this times the multiplied one.
    virtual void setOpacity(double opacity) = 0;
    virtual double getOpacity() = 0;
    // Multiplies the base opacity, clamped to 0 .. 1, which setOpacity keeps.
    virtual void multiplyOpacity(double factor) = 0;
    // The font must come from this drawing object's platform.
    virtual void setFont(IFont* font) = 0;
    virtual P<IFont> getFont() = 0;
    virtual void translate(const CPoint& offset) = 0;
    // The clip narrowed to rect (intersected with the current one) and pushed.
    virtual void pushClip(const CRect& rect) = 0;
    // The bottom clip, the device's own, is never removed.
    virtual void popClip() = 0;
    // The top clip replaced by rect within the clip below it; pushes when
    // only the bottom clip is there.
    virtual void setClip(const CRect& rect) = 0;
    virtual CRect getClip() = 0;
    virtual P<IDrawState> saveState() = 0;
    // state must come from saveState of this kind of drawing object.
    virtual void restoreState(IDrawState* state) = 0;
    virtual int32_t getTextWidth(const String& text) = 0;
    virtual CSize getTextExtent(const String& text) = 0;
    virtual void setPixel(const CPoint& at) = 0;
    // Both end points included.
    virtual void drawLine(const CPoint& from, const CPoint& to) = 0;
    virtual void drawRect(const CRect& rect) = 0;
    virtual void fillRect(const CRect& rect) = 0;
    virtual void drawEllipse(const CRect& rect, int32_t penWidth) = 0;
    virtual void fillEllipse(const CRect& rect) = 0;
    virtual void drawText(const CPoint& topLeft, const String& text) = 0;
    // Alignments 0 (left, top) to 1 (right, bottom); clip keeps the text in rect.
    virtual void drawTextInRect(const CRect& rect, const String& text, double horizontalAlignment,
                                double verticalAlignment, bool clip) = 0;
    // At its own size; a null sourceRect means the whole image.
    virtual void drawImage(const CPoint& at, IImage* image, const CRect* sourceRect) = 0;
    virtual void drawImageScaled(const CRect& target, IImage* image, const CRect* sourceRect) = 0;
    // At its own size; the icon must come from this drawing object's platform.
    virtual void drawIcon(const CPoint& at, IIcon* icon) = 0;
    virtual void flush() = 0;
};

} // namespace gui
} // namespace kivo
