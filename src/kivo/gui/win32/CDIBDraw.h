// A drawing surface over an in-memory 32-bit image: a top-down DIB section in
// a memory DC, with an RGBA image (bytes blue, green, red, alpha) over the
// same bits. GDI writes no alpha, so it draws directly only onto an opaque
// image at full opacity, and the alpha it clears is set back afterwards;
// everything else is mixed in software. Blended ellipses and text are drawn
// opaque on a scratch surface over a key colour, turned into alpha there and
// blended on as an image.
#pragma once

#include "kivo/CSize.h"
#include "kivo/P.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/IImageDraw.h"
#include "kivo/gui/IRGBAImage.h"
#include "kivo/gui/win32/CDCDrawBase.h"
#include "kivo/gui/win32/CWin32Bitmap.h"

#include <functional>

namespace kivo {
namespace gui {
namespace win32 {

class CDIBDraw : public CDCDrawBase, public virtual IImageDraw {
public:
    // Opaque black. Raises CError when the memory DC or the section cannot be
    // made (a width or height below 1 included).
    explicit CDIBDraw(const CSize& size);
    ~CDIBDraw() override;

    static P<CDIBDraw> create(const CSize& size);

    P<IImage> getImage() override;
    P<IRGBAImage> getRGBAImage() const { return m_image; }

    // Mixed onto the pixels, within the clip and the image.
    void drawImage(const CPoint& at, IImage* image, const CRect* sourceRect) override;
    void drawImageScaled(const CRect& target, IImage* image, const CRect* sourceRect) override;

protected:
    void blendPixel(const CPoint& at) override;
    void blendLine(const CPoint& from, const CPoint& to) override;
    void blendRect(const CRect& rect) override;
    void blendFillRect(const CRect& rect) override;
    void blendEllipse(const CRect& rect, int32_t penWidth) override;
    void blendFillEllipse(const CRect& rect) override;
    void blendText(const CPoint& topLeft, const String& text) override;
    bool beginDraw(const CRect& bounds) override;
    void endDraw(const CRect& bounds) override;

    // Readies the scratch for a shape within bounds over the key colour; the
    // part of the image the shape may touch, logical, empty when none. When
    // it is not empty, the scratch keeps this surface's origin and clip until
    // restoreScratch.
    CRect prepareScratch(const CRect& bounds);
    // Turns the scratch's pixels in area into alpha and blends them on.
    void composeScratch(const CRect& area, bool antialiased);
    // Takes back what prepareScratch did to the scratch.
    void restoreScratch();
    // Null until a blended shape or text needs it.
    CDIBDraw* getScratch() const { return m_scratch.get(); }

private:
    // What drawShape draws on the scratch within bounds, blended on.
    void blendThroughScratch(const CRect& bounds, bool antialiased,
                             const std::function<void(CDIBDraw& scratch)>& drawShape);
    // The pixel mixed with the colour at the effective opacity.
    void mixPixel(uint8_t* pixel) const;
    uint32_t keyColour() const;

    P<CRGBAPixelFormat> m_format;
    P<CWin32Bitmap> m_bitmap;
    HGDIOBJ m_previousBitmap;
    P<IRGBAImage> m_image;
    CSize m_size;
    P<CDIBDraw> m_scratch;
};

} // namespace win32
} // namespace gui
} // namespace kivo
