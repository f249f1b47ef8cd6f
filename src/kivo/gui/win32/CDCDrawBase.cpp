/*
 * Draws shapes, text, icons and images on a GDI device context, with a colour, an opacity, a font,
 * an origin and a stack of clip rectangles. attach must come first, as it fills this state from
 * the DC; detach puts the DC's own pen, brush and font back. A shape, text or icon call stops at
 * alpha 0, then asks beginDraw: true leads to plain GDI calls and endDraw, false to the matching
 * blend method. Images skip beginDraw and are copied or blended from a scan. Callers give logical
 * coordinates, while the clip stack holds device coordinates, which differ by m_origin.
 */
#include "kivo/gui/win32/CDCDrawBase.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/Cast.h"
#include "kivo/StdWString.h"
#include "kivo/gui/COpacityFactorTable.h"
#include "kivo/gui/CRGBAPixelFormat.h"
#include "kivo/gui/CScalingImageScan.h"
#include "kivo/gui/ScanBlending.h"
#include "kivo/gui/win32/CFont.h"
#include "kivo/gui/win32/GdiObjectError.h"
#include "kivo/win32/CScopedDC.h"
#include "kivo/win32/CScopedGdiObject.h"
#include "kivo/win32/IWin32Icon.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kivo {
namespace gui {
namespace win32 {

namespace {

double clamped(double value) {
    return value > 1.0 ? 1.0 : value >= 0.0 ? value : 0.0;
}

// Logical to device: with an origin of (10, 20) a rectangle at (0, 0) comes to stand at (10, 20).
// movedBack undoes it.
CRect moved(const CRect& rect, const CPoint& by) {
    return CRect{rect.x + by.x, rect.y + by.y, rect.width, rect.height};
}

CRect movedBack(const CRect& rect, const CPoint& by) {
    return CRect{rect.x - by.x, rect.y - by.y, rect.width, rect.height};
}

bool isEmpty(const CRect& rect) {
    return rect.width < 1 || rect.height < 1;
}

RECT winRectOf(const CRect& rect) {
    return RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// A top-down 32-bit header of width x height pixels.
BITMAPINFO headerOf(int32_t width, int32_t height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// What GDI shows of a 32-bit DIB: the fourth byte is no alpha to it.
P<CRGBAPixelFormat> deviceFormat(bool withAlpha) {
    // Red starts at bit 16, green at 8 and blue at 0, so the bytes lie in memory as blue, green,
    // red and alpha.
    return CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, withAlpha ? 8 : 0, 24);
}

template <class T>
T* required(T* argument, const char* name, const char* method) {
    if (!argument)
        throw CInvalidArgError(String(name), String(method));
    return argument;
}

void makeEmpty(TSimpleArray<CRect>& stack) {
    while (stack.getCount() > 0)
        stack.removeLast();
}

CRect wholeOrPart(IImage* image, const CRect* sourceRect) {
    if (sourceRect)
        return *sourceRect;
    CSize size = image->getSize();
    return CRect{0, 0, size.width, size.height};
}

} // namespace

CDCDrawBase::CDCDrawBaseState::CDCDrawBaseState(uint32_t colour, double baseOpacity, double opacity, IFont* font,
                                                const CPoint& origin, const TSimpleArray<CRect>& clipStack)
    : m_colour(colour), m_baseOpacity(baseOpacity), m_opacity(opacity), m_font(font), m_origin(origin) {
    // The state owns a copy of the stack, so pushes and pops after the save do not change it.
    m_clipStack.setCapacity(clipStack.getCount());
    m_clipStack.insert(-1, clipStack.getData(), clipStack.getCount());
}

CDCDrawBase::CDCDrawBase()
    : m_dc(nullptr), m_window(nullptr), m_ownsDC(false), m_fromWindow(false), m_colour(0), m_baseOpacity(1.0),
      m_opacity(1.0), m_brush(nullptr), m_previousBrush(nullptr), m_pen(nullptr), m_previousPen(nullptr),
      m_penWidth(-1), m_effectiveOpacity(1.0), m_transparency(0.0), m_alpha(255), m_inverseAlpha(0),
      m_baseClipRegion(nullptr), m_alphaBlend(nullptr), m_attachFont(nullptr) {}

CDCDrawBase::~CDCDrawBase() {
    detach();
}

void CDCDrawBase::detach() {
    // Pen, brush and font leave the DC before it is given back, since GDI does not delete an
    // object that is still selected. The fields are cleared below, so a second call finds nothing
    // to release.
    if (m_dc) {
        releasePen();
        releaseBrush();
        if (m_attachFont)
            SelectObject(m_dc, m_attachFont);
        if (m_ownsDC) {
            if (m_fromWindow)
                ReleaseDC(m_window, m_dc);
            else
                DeleteDC(m_dc);
        }
    }
    // Deleted even for a DC that is not owned: SelectClipRgn gives the DC a copy, so the region
    // belongs to this object alone.
    if (m_baseClipRegion)
        DeleteObject(m_baseClipRegion);
    m_dc = nullptr;
    m_window = nullptr;
    m_ownsDC = false;
    m_fromWindow = false;
    m_attachFont = nullptr;
    m_baseClipRegion = nullptr;
    makeEmpty(m_clipStack);
    m_origin = CPoint();
}

void CDCDrawBase::attach(HDC dc, HWND window, bool ownsDC) {
    detach();
    // Taken first, so that an owned DC is given back even when attaching fails.
    m_dc = dc;
    m_window = window;
    m_ownsDC = ownsDC;
    m_fromWindow = window != nullptr;

    RECT box = {};
    int kind = GetClipBox(dc, &box);
    CRect clipBox;
    if (kind == SIMPLEREGION || kind == COMPLEXREGION)
        clipBox = CRect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    m_currentClip = clipBox;

    // The region of the whole drawing area, which applyClip starts from each time. GetClipRgn
    // needs an existing region to fill and answers 1 only when the DC has a clip region; that one
    // is cut with the meta region. Without it the meta region serves alone, and without either the
    // clip box.
    m_baseClipRegion = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, m_baseClipRegion) == 1) {
        HRGN meta = CreateRectRgn(0, 0, 0, 0);
        if (GetMetaRgn(dc, meta))
            CombineRgn(m_baseClipRegion, m_baseClipRegion, meta, RGN_AND);
        DeleteObject(meta);
    } else if (!GetMetaRgn(dc, m_baseClipRegion)) {
        SetRectRgn(m_baseClipRegion, box.left, box.top, box.right, box.bottom);
    }
    RECT regionBox = {};
    if (GetRgnBox(m_baseClipRegion, &regionBox) == NULLREGION)
        SetRectRgn(m_baseClipRegion, clipBox.x, clipBox.y, clipBox.x + clipBox.width, clipBox.y + clipBox.height);
    // The bottom entry of the stack: popClip does not remove it and setClip does not replace it.
    m_clipStack.add(clipBox);

    SetBkMode(dc, TRANSPARENT);
    SetMapMode(dc, MM_TEXT);
    m_colour = GetTextColor(dc) & 0xFFFFFF;
    // Kept so that detach can select it again after setFont has replaced it.
    m_attachFont = GetCurrentObject(dc, OBJ_FONT);
    m_font = P<IFont>(make<CFont>(static_cast<HFONT>(m_attachFont), dc, false));
    m_baseOpacity = 1.0;
    m_opacity = 1.0;
    setEffectiveOpacity(1.0);
    m_penWidth = -1;
    m_alphaBlend = gdiFunctions().lookUpAlphaBlend();
}

// ---- colour, pen and brush

void CDCDrawBase::releasePen() {
    if (!m_pen)
        return;
    // The earlier pen must be selected first: GDI does not delete a pen that is still selected in
    // a DC.
    SelectObject(m_dc, m_previousPen);
    DeleteObject(m_pen);
    m_pen = nullptr;
    m_previousPen = nullptr;
    m_penWidth = -1;
}

void CDCDrawBase::releaseBrush() {
    if (!m_brush)
        return;
    SelectObject(m_dc, m_previousBrush);
    DeleteObject(m_brush);
    m_brush = nullptr;
    m_previousBrush = nullptr;
}

void CDCDrawBase::setColor(const uint32_t& colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    // Pen and brush carry the old colour, so they go now and are made again when next needed; text
    // takes its colour from the DC, which is told at once.
    releasePen();
    releaseBrush();
    SetTextColor(m_dc, colour);
}

void CDCDrawBase::selectPen(int32_t width) {
    // The width is enough to compare, because setColor drops the pen whenever the colour changes.
    if (m_pen && m_penWidth == width)
        return;
    releasePen();
    m_pen = CreatePen(PS_SOLID, width, m_colour);
    m_previousPen = SelectObject(m_dc, m_pen);
    m_penWidth = width;
}

void CDCDrawBase::selectBrush() {
    if (m_brush)
        return;
    m_brush = CreateSolidBrush(m_colour);
    m_previousBrush = SelectObject(m_dc, m_brush);
}

// ---- opacity

void CDCDrawBase::setOpacity(double opacity) {
    m_opacity = clamped(opacity);
    setEffectiveOpacity(m_opacity * m_baseOpacity);
}

void CDCDrawBase::multiplyOpacity(double factor) {
    // Factors build up: 0.5 twice leaves 0.25, and a factor above 1 raises the base again, up to
    // 1. Once it is 0, no further factor brings it back.
    m_baseOpacity = clamped(m_baseOpacity * factor);
    setEffectiveOpacity(m_opacity * m_baseOpacity);
}

void CDCDrawBase::setEffectiveOpacity(double opacity) {
    m_effectiveOpacity = opacity;
    m_transparency = 1.0 - opacity;
    // The fraction is dropped, so 0.5 gives 127 and an inverse of 128. An opacity of 0.999 gives
    // 254, which already leaves the plain GDI path, and 0.003 gives 0, at which nothing is drawn.
    m_alpha = int32_t(opacity * 255.0);
    m_inverseAlpha = 255 - m_alpha;
}

// ---- font

void CDCDrawBase::setFont(IFont* font) {
    IWin32Font* win32Font = checkedCast<IWin32Font>(required(font, "font", "CDCDrawBase::setFont"));
    // The new font is selected before m_font changes, so the old one is out of the DC by the time
    // its reference is dropped. m_font keeps the selected one alive.
    SelectObject(m_dc, win32Font->getHFONT());
    m_font = font;
}

// ---- origin and clipping

void CDCDrawBase::translate(const CPoint& offset) {
    m_origin.x += offset.x;
    m_origin.y += offset.y;
    // Moving the window origin the opposite way shifts the output: an offset of 10 from 0 puts it
    // at -10, and logical 0 lands on device 10. The clip stack needs no change, as it holds device
    // coordinates.
    OffsetWindowOrgEx(m_dc, -offset.x, -offset.y, nullptr);
}

void CDCDrawBase::pushClip(const CRect& rect) {
    // The stack takes the rectangle moved to device coordinates, while IntersectClipRect gets it
    // unmoved, because GDI applies the window origin itself. The new entry is already cut with the
    // clip in force, so the top entry alone describes the result.
    m_currentClip = m_currentClip.intersect(moved(rect, m_origin));
    m_clipStack.add(m_currentClip);
    IntersectClipRect(m_dc, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

void CDCDrawBase::popClip() {
    if (m_clipStack.getCount() <= 1)
        return;
    m_clipStack.removeLast();
    applyClip(m_clipStack[m_clipStack.getCount() - 1]);
}

void CDCDrawBase::setClip(const CRect& rect) {
    const int32_t count = m_clipStack.getCount();
    if (count <= 1) {
        pushClip(rect);
        return;
    }
    CRect& top = m_clipStack[count - 1];
    // The new clip is cut with the entry below, not with the one it replaces, so it can be larger
    // than before but not reach outside the enclosing clip.
    top = m_clipStack[count - 2].intersect(moved(rect, m_origin));
    applyClip(top);
}

CRect CDCDrawBase::getClip() {
    const int32_t count = m_clipStack.getCount();
    return count == 0 ? CRect() : movedBack(m_clipStack[count - 1], m_origin);
}

void CDCDrawBase::applyClip(const CRect& deviceRect) {
    if (deviceRect == m_currentClip)
        return;
    m_currentClip = deviceRect;
    // IntersectClipRect can only shrink a clip, so it is rebuilt from the base region. The window
    // origin is shifted meanwhile, because deviceRect is in device units; with m_origin at (10, 0)
    // it moves from -10 to 0 and then back. Both offsets must match, or later drawing would be
    // displaced.
    OffsetWindowOrgEx(m_dc, m_origin.x, m_origin.y, nullptr);
    SelectClipRgn(m_dc, m_baseClipRegion);
    IntersectClipRect(m_dc, deviceRect.x, deviceRect.y, deviceRect.x + deviceRect.width,
                      deviceRect.y + deviceRect.height);
    OffsetWindowOrgEx(m_dc, -m_origin.x, -m_origin.y, nullptr);
}

// ---- saved states

P<IDrawState> CDCDrawBase::saveState() {
    return P<IDrawState>(
        make<CDCDrawBaseState>(m_colour, m_baseOpacity, m_opacity, m_font.get(), m_origin, m_clipStack));
}

void CDCDrawBase::restoreState(IDrawState* state) {
    IDCDrawBaseState* saved =
        checkedCast<IDCDrawBaseState>(required(state, "state", "CDCDrawBase::restoreState"));
    setColor(saved->getColor());
    // The base comes first, as setOpacity multiplies by it to get the effective value.
    m_baseOpacity = saved->getBaseOpacity();
    setOpacity(saved->getOpacity());
    setFont(saved->getFont());
    const CPoint& origin = saved->getOrigin();
    // Moving by the difference keeps the DC and m_origin in step: from (25, 5) back to (10, 0) is
    // a move of (-15, -5).
    translate(CPoint{origin.x - m_origin.x, origin.y - m_origin.y});
    const TSimpleArray<CRect>& clips = saved->getClipStack();
    makeEmpty(m_clipStack);
    // The saved entries are device coordinates and go in unchanged; m_currentClip still holds the
    // old clip, so applyClip can tell whether the DC needs work.
    m_clipStack.insert(-1, clips.getData(), clips.getCount());
    if (m_clipStack.getCapacity() > m_clipStack.getCount())
        m_clipStack.setCapacity(m_clipStack.getCount());
    if (m_clipStack.getCount() > 0)
        applyClip(m_clipStack[m_clipStack.getCount() - 1]);
}

// ---- text measuring

CSize CDCDrawBase::getTextExtent(const String& text) {
    std::wstring units = wideOf(text);
    SIZE size = {};
    // The length counts UTF-16 units, not characters, and the result depends on the font selected
    // in the DC.
    GetTextExtentPoint32W(m_dc, units.c_str(), int(units.size()), &size);
    return CSize{size.cx, size.cy};
}

int32_t CDCDrawBase::getTextWidth(const String& text) {
    return getTextExtent(text).width;
}

// ---- primitives

bool CDCDrawBase::beginDraw(const CRect& bounds) {
    return m_alpha == 255;
}

void CDCDrawBase::setPixel(const CPoint& at) {
    if (m_alpha == 0)
        return;
    CRect bounds{at.x, at.y, 1, 1};
    if (!beginDraw(bounds)) {
        blendPixel(at);
        return;
    }
    SetPixel(m_dc, at.x, at.y, m_colour);
    endDraw(bounds);
}

void CDCDrawBase::drawLine(const CPoint& from, const CPoint& to) {
    if (m_alpha == 0)
        return;
    // Both end points count, hence the + 1: a line from (2, 3) to (5, 3) is 4 wide and 1 high.
    CRect bounds{std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1,
                 std::abs(to.y - from.y) + 1};
    if (!beginDraw(bounds)) {
        blendLine(from, to);
        return;
    }
    selectPen(1);
    MoveToEx(m_dc, from.x, from.y, nullptr);
    LineTo(m_dc, to.x, to.y);
    // LineTo leaves out the last pixel.
    SetPixel(m_dc, to.x, to.y, m_colour);
    endDraw(bounds);
}

void CDCDrawBase::drawRect(const CRect& rect) {
    if (m_alpha == 0)
        return;
    if (!beginDraw(rect)) {
        blendRect(rect);
        return;
    }
    selectBrush();
    RECT r = winRectOf(rect);
    FrameRect(m_dc, &r, m_brush);
    endDraw(rect);
}

void CDCDrawBase::fillRect(const CRect& rect) {
    if (m_alpha == 0)
        return;
    if (!beginDraw(rect)) {
        blendFillRect(rect);
        return;
    }
    selectBrush();
    RECT r = winRectOf(rect);
    FillRect(m_dc, &r, m_brush);
    endDraw(rect);
}

CRect CDCDrawBase::ellipseBounds(const CRect& rect, int32_t penWidth) {
    // A wide pen is centred on the outline and reaches outside the rectangle.
    const int32_t reach = penWidth > 1 ? (penWidth + 1) / 2 : 0;
    // A pen of width 3 reaches 2 pixels, so a 10 by 10 rectangle grows to 14 by 14.
    return CRect{rect.x - reach, rect.y - reach, rect.width + 2 * reach, rect.height + 2 * reach};
}

void CDCDrawBase::drawEllipse(const CRect& rect, int32_t penWidth) {
    if (m_alpha == 0)
        return;
    const CRect bounds = ellipseBounds(rect, penWidth);
    if (!beginDraw(bounds)) {
        blendEllipse(rect, penWidth);
        return;
    }
    selectPen(penWidth);
    // A null brush keeps Ellipse from filling the inside. The replaced brush goes back at once,
    // since selectBrush takes an existing m_brush as still selected.
    HGDIOBJ replaced = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    Ellipse(m_dc, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    SelectObject(m_dc, replaced);
    endDraw(bounds);
}

void CDCDrawBase::fillEllipse(const CRect& rect) {
    if (m_alpha == 0)
        return;
    if (!beginDraw(rect)) {
        blendFillEllipse(rect);
        return;
    }
    // Ellipse also draws an outline with the selected pen, so the pen needs the fill's colour.
    selectPen(1);
    selectBrush();
    Ellipse(m_dc, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    endDraw(rect);
}

void CDCDrawBase::drawText(const CPoint& topLeft, const String& text) {
    if (m_alpha == 0)
        return;
    CSize extent = getTextExtent(text);
    CRect bounds{topLeft.x, topLeft.y, extent.width, extent.height};
    if (!beginDraw(bounds)) {
        blendText(topLeft, text);
        return;
    }
    std::wstring units = wideOf(text);
    TextOutW(m_dc, topLeft.x, topLeft.y, units.c_str(), int(units.size()));
    endDraw(bounds);
}

void CDCDrawBase::drawTextInRect(const CRect& rect, const String& text, double horizontalAlignment,
                                 double verticalAlignment, bool clip) {
    CSize extent = getTextExtent(text);
    // An alignment of 0 is left or top, 0.5 the middle, 1 right or bottom: a text 40 wide in a
    // width of 100 moves 30 at 0.5. A text 140 wide moves -20 and sticks out equally on both
    // sides.
    CPoint at{rect.x + int32_t((rect.width - extent.width) * horizontalAlignment),
              rect.y + int32_t((rect.height - extent.height) * verticalAlignment)};
    if (!clip) {
        drawText(at, text);
        return;
    }
    pushClip(rect);
    // The clip comes off on an exception too, or the stack would keep one entry too many for later
    // drawing.
    try {
        drawText(at, text);
    } catch (...) {
        popClip();
        throw;
    }
    popClip();
}

// ---- icons

void CDCDrawBase::drawIcon(const CPoint& at, IIcon* icon) {
    if (m_alpha == 0)
        return;
    kivo::win32::IWin32Icon* win32Icon =
        checkedCast<kivo::win32::IWin32Icon>(required(icon, "icon", "CDCDrawBase::drawIcon"));
    CSize size = icon->getSize();
    CRect bounds{at.x, at.y, size.width, size.height};
    if (!beginDraw(bounds)) {
        blendIcon(at, icon);
        return;
    }
    // Zero width and height without DI_DEFAULTSIZE draw the icon in its own size.
    DrawIconEx(m_dc, at.x, at.y, win32Icon->getHICON(), 0, 0, 0, nullptr, DI_NORMAL);
    endDraw(bounds);
}

void CDCDrawBase::blendIcon(const CPoint& at, IIcon* icon) {
    kivo::win32::IWin32Icon* win32Icon =
        checkedCast<kivo::win32::IWin32Icon>(required(icon, "icon", "CDCDrawBase::blendIcon"));
    DrawIconEx(m_dc, at.x, at.y, win32Icon->getHICON(), 0, 0, 0, nullptr, DI_NORMAL);
}

// ---- images

void CDCDrawBase::copyScanToDevice(IImageScan* scan, int32_t x, int32_t y, int32_t width, int32_t height) {
    BITMAPINFO info = headerOf(width, 1);
    for (int32_t row = 0; row < height; ++row) {
        // The answer is not looked at, so the scan must hold at least height rows; past its end
        // the last row would be repeated.
        scan->nextRow();
        gdiFunctions().setDIBitsToDevice(m_dc, x, y + row, DWORD(width), 1, 0, 0, 0, 1, scan->getRowData(0),
                                         &info, DIB_RGB_COLORS);
    }
}

void CDCDrawBase::blendScanOntoDevice(IImageScan* scan, int32_t x, int32_t y, int32_t width, int32_t height) {
    BITMAPINFO info = headerOf(width, height);
    kivo::win32::CScopedDC memory(gdiFunctions().createCompatibleDC(m_dc));
    if (!memory.get())
        throw gdiObjectError("Memory Device Context");
    void* pixels = nullptr;
    kivo::win32::CScopedGdiObject section(
        CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!section.get() || !pixels)
        throw gdiObjectError("DIBSection");
    // Selected back before the section and the DC go, also when blending fails.
    struct Selection {
        HDC dc;
        HGDIOBJ previous;
        ~Selection() { SelectObject(dc, previous); }
    } selection{memory.get(), SelectObject(memory.get(), section.get())};

    uint8_t* bits = static_cast<uint8_t*>(pixels);
    const int32_t stride = width * 4;
    if (!m_alphaBlend) {
        // Without AlphaBlend the target pixels are fetched, blended in memory and put back.
        BitBlt(memory.get(), 0, 0, width, height, m_dc, x, y, SRCCOPY);
        blendScanOntoOpaque(bits, stride, scan, 0, width, height, m_effectiveOpacity);
        BitBlt(m_dc, x, y, width, height, memory.get(), 0, 0, SRCCOPY);
        return;
    }
    // AlphaBlend wants premultiplied colours with the opacity in the alpha.
    const uint32_t* factors = COpacityFactorTable::getGlobal().getFactors();
    for (int32_t row = 0; row < height && scan->nextRow(); ++row) {
        const uint8_t* source = scan->getRowData(0);
        uint8_t* target = bits + ptrdiff_t(row) * stride;
        for (int32_t column = 0; column < width; ++column, source += 4, target += 4) {
            // The opacity is worked into each pixel's alpha here: 200 at 0.5 becomes 100.
            uint32_t alpha = m_alpha == 255 ? source[3] : uint32_t(source[3] * m_effectiveOpacity);
            uint32_t factor = factors[alpha];
            target[0] = uint8_t((source[0] * factor) >> 16);
            target[1] = uint8_t((source[1] * factor) >> 16);
            target[2] = uint8_t((source[2] * factor) >> 16);
            target[3] = uint8_t(alpha);
        }
    }
    // The constant alpha is 255 because the opacity is in the pixels already; another value would
    // scale them a second time.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    m_alphaBlend(m_dc, x, y, width, height, memory.get(), 0, 0, width, height, blend);
}

void CDCDrawBase::drawImage(const CPoint& at, IImage* image, const CRect* sourceRect) {
    if (m_alpha == 0)
        return;
    required(image, "image", "CDCDrawBase::drawImage");
    CRect source = wholeOrPart(image, sourceRect);
    CRect clip = movedBack(m_currentClip, m_origin);
    if (clip.width <= 0 || clip.height <= 0)
        return;
    CRect visible = CRect{at.x, at.y, source.width, source.height}.intersect(clip);
    if (isEmpty(visible))
        return;
    // What the clip cuts off on the left and top is skipped in the source too: at x = -5 with a
    // clip from 0, an image 20 wide starts at source column 5 and 15 columns remain.
    source.x += visible.x - at.x;
    source.y += visible.y - at.y;
    source.width = visible.width;
    source.height = visible.height;

    // A plain copy is right only when neither a pixel nor the opacity lets the target show
    // through; the blend needs the alpha channel, so the scan's format depends on this too.
    const bool copy = image->isOpaque() && m_alpha == 255;
    P<IImageScan> scan = image->createScan(deviceFormat(!copy), &source, false, nullptr);
    if (copy)
        copyScanToDevice(scan, visible.x, visible.y, visible.width, visible.height);
    else
        blendScanOntoDevice(scan, visible.x, visible.y, visible.width, visible.height);
}

void CDCDrawBase::drawImageScaled(const CRect& target, IImage* image, const CRect* sourceRect) {
    if (m_alpha == 0)
        return;
    required(image, "image", "CDCDrawBase::drawImageScaled");
    CRect source = wholeOrPart(image, sourceRect);
    if (target.width == source.width && target.height == source.height) {
        drawImage(CPoint{target.x, target.y}, image, &source);
        return;
    }
    CRect clip = movedBack(m_currentClip, m_origin);
    // The clip only decides whether to draw at all; the whole target is scaled and the DC's own
    // clipping cuts it.
    if (isEmpty(clip) || isEmpty(target.intersect(clip)))
        return;
    const bool copy = image->isOpaque() && m_alpha == 255;
    P<IImageScan> scan = image->createScan(deviceFormat(!copy), &source, false, nullptr);
    P<IImageScan> scaled = P<IImageScan>(CScalingImageScan::create(scan, CSize{target.width, target.height}));
    if (copy)
        copyScanToDevice(scaled, target.x, target.y, target.width, target.height);
    else
        blendScanOntoDevice(scaled, target.x, target.y, target.width, target.height);
}

} // namespace win32
} // namespace gui
} // namespace kivo
