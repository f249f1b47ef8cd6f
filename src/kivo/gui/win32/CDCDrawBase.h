// Drawing over a Windows device context with GDI. A primitive goes straight
// to GDI only when beginDraw allows it; otherwise the matching blend
// operation, which a subclass supplies, draws it with the opacity. Clips are
// kept as device rectangles (logical plus origin); the bottom one is the
// device context's own clip box. Images reach the device row by row from
// scans: opaque ones at full opacity with SetDIBitsToDevice, others mixed
// through a DIB section with AlphaBlend or, without msimg32, in software.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/TSimpleArray.h"
#include "kivo/gui/win32/GdiFunctions.h"
#include "kivo/gui/win32/IWin32DCDraw.h"

namespace kivo {
namespace gui {

class IImageScan;

namespace win32 {

class CDCDrawBase : public CObject, public virtual IWin32DCDraw {
public:
    // What saveState keeps.
    class IDCDrawBaseState : public virtual IDrawState {
    public:
        virtual const uint32_t& getColor() = 0;
        virtual double getBaseOpacity() = 0;
        virtual double getOpacity() = 0;
        virtual P<IFont> getFont() = 0;
        virtual const CPoint& getOrigin() = 0;
        virtual const TSimpleArray<CRect>& getClipStack() = 0;
    };

    class CDCDrawBaseState : public CObject, public virtual IDCDrawBaseState {
    public:
        CDCDrawBaseState(uint32_t colour, double baseOpacity, double opacity, IFont* font, const CPoint& origin,
                         const TSimpleArray<CRect>& clipStack);

        const uint32_t& getColor() override { return m_colour; }
        double getBaseOpacity() override { return m_baseOpacity; }
        double getOpacity() override { return m_opacity; }
        P<IFont> getFont() override { return m_font; }
        const CPoint& getOrigin() override { return m_origin; }
        const TSimpleArray<CRect>& getClipStack() override { return m_clipStack; }

    private:
        uint32_t m_colour;
        double m_baseOpacity;
        double m_opacity;
        P<IFont> m_font;
        CPoint m_origin;
        TSimpleArray<CRect> m_clipStack;
    };

    // Draws nothing until attach.
    CDCDrawBase();
    ~CDCDrawBase() override;

    CDCDrawBase(const CDCDrawBase&) = delete;
    CDCDrawBase& operator=(const CDCDrawBase&) = delete;

    // Binds the device context; an owned one is given back when the object
    // goes, with ReleaseDC when a window is given, else with DeleteDC. Binding
    // another first gives back what the earlier one held.
    virtual void attach(HDC dc, HWND window, bool ownsDC);

    HDC getHDC() override { return m_dc; }

    void setColor(const uint32_t& colour) override;
    uint32_t getColor() override { return m_colour; }
    void setOpacity(double opacity) override;
    double getOpacity() override { return m_opacity; }
    void multiplyOpacity(double factor) override;
    // Raises CCastError for a font that is no IWin32Font.
    void setFont(IFont* font) override;
    P<IFont> getFont() override { return m_font; }
    void translate(const CPoint& offset) override;
    void pushClip(const CRect& rect) override;
    void popClip() override;
    void setClip(const CRect& rect) override;
    CRect getClip() override;
    P<IDrawState> saveState() override;
    // Raises CCastError for a state of another kind.
    void restoreState(IDrawState* state) override;
    int32_t getTextWidth(const String& text) override;
    CSize getTextExtent(const String& text) override;
    void setPixel(const CPoint& at) override;
    void drawLine(const CPoint& from, const CPoint& to) override;
    void drawRect(const CRect& rect) override;
    void fillRect(const CRect& rect) override;
    void drawEllipse(const CRect& rect, int32_t penWidth) override;
    void fillEllipse(const CRect& rect) override;
    void drawText(const CPoint& topLeft, const String& text) override;
    void drawTextInRect(const CRect& rect, const String& text, double horizontalAlignment,
                        double verticalAlignment, bool clip) override;
    // Raise CError when the memory DC or DIB section of a blend cannot be made.
    void drawImage(const CPoint& at, IImage* image, const CRect* sourceRect) override;
    void drawImageScaled(const CRect& target, IImage* image, const CRect* sourceRect) override;
    // Raises CCastError for an icon that is no IWin32Icon.
    void drawIcon(const CPoint& at, IIcon* icon) override;
    void flush() override {}

protected:
    // An icon where beginDraw refuses: the same DrawIconEx, since GDI has no
    // opacity for icons.
    virtual void blendIcon(const CPoint& at, IIcon* icon);
    virtual void blendPixel(const CPoint& at) = 0;
    virtual void blendLine(const CPoint& from, const CPoint& to) = 0;
    virtual void blendRect(const CRect& rect) = 0;
    virtual void blendFillRect(const CRect& rect) = 0;
    virtual void blendEllipse(const CRect& rect, int32_t penWidth) = 0;
    virtual void blendFillEllipse(const CRect& rect) = 0;
    virtual void blendText(const CPoint& topLeft, const String& text) = 0;
    virtual void setEffectiveOpacity(double opacity);
    // Makes the device rectangle the DC's clip (within its clip at attach).
    virtual void applyClip(const CRect& deviceRect);
    // May the primitive within bounds (logical) go straight to GDI: here
    // whenever the opacity is full.
    virtual bool beginDraw(const CRect& bounds);
    // After a primitive that went straight to GDI.
    virtual void endDraw(const CRect& bounds) {}

    // What an ellipse outline of the pen width may touch.
    static CRect ellipseBounds(const CRect& rect, int32_t penWidth);

    // Pen of the colour and width, brush of the colour, selected into the DC.
    void selectPen(int32_t width);
    void selectBrush();

    HDC m_dc;
    HWND m_window;
    bool m_ownsDC;
    bool m_fromWindow;
    uint32_t m_colour;
    double m_baseOpacity;
    double m_opacity;
    P<IFont> m_font;
    CPoint m_origin;
    HBRUSH m_brush;
    HGDIOBJ m_previousBrush;
    HPEN m_pen;
    HGDIOBJ m_previousPen;
    int32_t m_penWidth;
    double m_effectiveOpacity;
    double m_transparency;
    int32_t m_alpha;
    int32_t m_inverseAlpha;
    TSimpleArray<CRect> m_clipStack;
    CRect m_currentClip;
    HRGN m_baseClipRegion;
    AlphaBlendFunction m_alphaBlend;

private:
    // Gives the device context back as found (owned ones for good) and forgets
    // its clips and the origin.
    void detach();
    void releasePen();
    void releaseBrush();
    // Draws rows of scan (w x h, 32-bit with alpha) at (x, y) through a DIB
    // section, mixing them with what the device shows.
    void blendScanOntoDevice(IImageScan* scan, int32_t x, int32_t y, int32_t width, int32_t height);
    void copyScanToDevice(IImageScan* scan, int32_t x, int32_t y, int32_t width, int32_t height);

    // The font the DC held at attach, selected back when the object goes, so
    // that a DC outliving this object never keeps a font it deleted.
    HGDIOBJ m_attachFont;
};

} // namespace win32
} // namespace gui
} // namespace kivo
