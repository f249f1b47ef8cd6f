/*
 * Puts GDI and software drawing on the same pixels: the constructor makes a DIB section, lays an
 * RGBA image over its bits and hands the DC to the base class. A primitive that beginDraw refuses
 * lands in a blend method, which adds the origin, cuts the shape to the clip and image, and mixes
 * pixels in place. Ellipses and text take a detour through prepareScratch, a direct draw on the
 * scratch, composeScratch and restoreScratch, in that order. The scratch is another surface of the
 * same size, so device coordinates match on both. Images are read as scans in the surface's pixel
 * format and mixed by blendScan.
 */
#include "kivo/gui/win32/CDIBDraw.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/gui/CRGBAImage.h"
#include "kivo/gui/CScalingImageScan.h"
#include "kivo/gui/ScanBlending.h"
#include "kivo/gui/win32/GdiObjectError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kivo {
namespace gui {
namespace win32 {

namespace {

CRect moved(const CRect& rect, const CPoint& by) {
    return CRect{rect.x + by.x, rect.y + by.y, rect.width, rect.height};
}

bool isEmpty(const CRect& rect) {
    return rect.width < 1 || rect.height < 1;
}

// The right and bottom edges lie outside: with x 0 and width 10, column 9 is in and column 10 is
// not.
bool contains(const CRect& rect, int32_t x, int32_t y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// Channels of a 0x00BBGGRR colour in the pixel's byte order.
uint8_t blueOf(uint32_t colour) { return uint8_t(colour >> 16); }
uint8_t greenOf(uint32_t colour) { return uint8_t(colour >> 8); }
uint8_t redOf(uint32_t colour) { return uint8_t(colour); }

// Without a source rectangle the whole image counts. A given one is returned as it is, not cut to
// the image's size.
CRect wholeOrPart(IImage* image, const CRect* sourceRect) {
    if (sourceRect)
        return *sourceRect;
    CSize size = image->getSize();
    return CRect{0, 0, size.width, size.height};
}

// Lets the null check sit inside an expression; method only names the caller in the error.
IImage* required(IImage* image, const char* method) {
    if (!image)
        throw CInvalidArgError(String("image"), String(method));
    return image;
}

} // namespace

CDIBDraw::CDIBDraw(const CSize& size)
    : m_format(CRGBAPixelFormat::create(32, 8, 16, 8, 8, 8, 0, 8, 24)), m_previousBitmap(nullptr), m_size(size) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.width;
    // Negative means top-down, so row 0 comes first in memory. At 32 bits a row needs no padding,
    // which is why the pixel loops can step by width * 4 bytes.
    info.bmiHeader.biHeight = -size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC memory = gdiFunctions().createCompatibleDC(nullptr);
    if (!memory)
        throw gdiObjectError("Memory Device Context");
    void* bits = nullptr;
    // A negative height would only flip the rows (biHeight turns positive),
    // so sizes without area are refused here rather than by the image.
    HBITMAP section = size.width > 0 && size.height > 0
                          ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                          : nullptr;
    if (!section || !bits) {
        if (section)
            DeleteObject(section);
        DeleteDC(memory);
        throw gdiObjectError("DIBSection");
    }
    // Until m_bitmap exists the section has to be deleted by hand. From then on m_bitmap holds it,
    // so the later failure paths leave the section alone.
    try {
        m_bitmap = make<CWin32Bitmap>(section);
    } catch (...) {
        DeleteObject(section);
        DeleteDC(memory);
        throw;
    }
    try {
        m_image = P<IRGBAImage>(make<CRGBAImage>(static_cast<uint8_t*>(bits), size, m_format.get(), 0, false));
        m_image->fill(0x000000, 1.0);
        // The pixels live in the section, so the image is told that the bitmap owns its buffer;
        // callers can hold on to the image through getImage.
        m_image->setBufferOwner(m_bitmap.get());
    } catch (...) {
        DeleteDC(memory);
        throw;
    }
    // The section is selected last and taken out again when attach fails: the
    // destructor body does not run then, and GDI deletes no selected bitmap.
    // attach owns the DC from its start.
    m_previousBitmap = SelectObject(memory, section);
    try {
        attach(memory, nullptr, true);
    } catch (...) {
        SelectObject(memory, m_previousBitmap);
        m_previousBitmap = nullptr;
        throw;
    }
}

// This body runs before the members are released and before the base destructor gives the DC back,
// so the DC and the section are both still valid here.
CDIBDraw::~CDIBDraw() {
    // The section must leave the DC before anyone may delete it.
    if (m_dc && m_previousBitmap)
        SelectObject(m_dc, m_previousBitmap);
}

P<CDIBDraw> CDIBDraw::create(const CSize& size) {
    return make<CDIBDraw>(size);
}

P<IImage> CDIBDraw::getImage() {
    return P<IImage>(m_image);
}

// ---- direct drawing

bool CDIBDraw::beginDraw(const CRect& bounds) {
    // Stricter than the base class: on an image with alpha, even a primitive at full opacity is
    // mixed in software.
    return m_image->isOpaque() && m_alpha == 255;
}

void CDIBDraw::endDraw(const CRect& bounds) {
    // The clip can be ignored: beginDraw lets GDI in only on an opaque image, where 0xFF is the
    // right alpha both inside and outside the clip. The cut to the image is needed, since bounds
    // may reach past the buffer.
    CRect area = moved(bounds, m_origin).intersect(CRect{0, 0, m_size.width, m_size.height});
    uint8_t* buffer = m_image->getBuffer();
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        uint8_t* pixel = buffer + (ptrdiff_t(y) * m_size.width + area.x) * 4;
        for (int32_t x = 0; x < area.width; ++x, pixel += 4)
            pixel[3] = 0xFF;
    }
}

// ---- software drawing

void CDIBDraw::mixPixel(uint8_t* pixel) const {
    // nearbyint rounds halves to the even neighbour.
    pixel[0] = uint8_t(std::nearbyint(pixel[0] * m_transparency + blueOf(m_colour) * m_effectiveOpacity));
    pixel[1] = uint8_t(std::nearbyint(pixel[1] * m_transparency + greenOf(m_colour) * m_effectiveOpacity));
    pixel[2] = uint8_t(std::nearbyint(pixel[2] * m_transparency + redOf(m_colour) * m_effectiveOpacity));
}

void CDIBDraw::blendPixel(const CPoint& at) {
    const int32_t x = at.x + m_origin.x;
    const int32_t y = at.y + m_origin.y;
    // Both tests count: the clip alone may reach past the image, and the write below would then
    // miss the buffer.
    if (!contains(m_currentClip, x, y) || !contains(CRect{0, 0, m_size.width, m_size.height}, x, y))
        return;
    mixPixel(m_image->getBuffer() + (ptrdiff_t(y) * m_size.width + x) * 4);
}

// Steps one pixel at a time along the longer axis and includes both ends. From (0,0) to (4,2)
// there are 4 steps of (1, 0.5), giving (0,0), (1,1), (2,1), (3,2), (4,2). Equal ends give 0 steps
// and one pixel. Coordinates stay logical, because setPixel leads to blendPixel, which adds the
// origin.
void CDIBDraw::blendLine(const CPoint& from, const CPoint& to) {
    const int32_t steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    const double stepX = steps ? double(to.x - from.x) / steps : 0.0;
    const double stepY = steps ? double(to.y - from.y) / steps : 0.0;
    double x = from.x;
    double y = from.y;
    for (int32_t i = 0; i <= steps; ++i, x += stepX, y += stepY)
        setPixel(CPoint{int32_t(x + 0.5), int32_t(y + 0.5)});
}

void CDIBDraw::blendRect(const CRect& rect) {
    const int32_t right = rect.x + rect.width - 1;
    const int32_t bottom = rect.y + rect.height - 1;
    blendLine(CPoint{rect.x, rect.y}, CPoint{right, rect.y});
    blendLine(CPoint{rect.x, bottom}, CPoint{right, bottom});
    // The sides leave out the corner rows, which the horizontal lines already mixed; a second mix
    // would make the corners stronger. With y 0 and height 3 the sides cover row 1 only, and with
    // height 2 there are none.
    if (rect.y + 1 <= bottom - 1) {
        blendLine(CPoint{rect.x, rect.y + 1}, CPoint{rect.x, bottom - 1});
        blendLine(CPoint{right, rect.y + 1}, CPoint{right, bottom - 1});
    }
}

void CDIBDraw::blendFillRect(const CRect& rect) {
    CRect area =
        moved(rect, m_origin).intersect(m_currentClip).intersect(CRect{0, 0, m_size.width, m_size.height});
    uint8_t* buffer = m_image->getBuffer();
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        uint8_t* pixel = buffer + (ptrdiff_t(y) * m_size.width + area.x) * 4;
        for (int32_t x = 0; x < area.width; ++x, pixel += 4)
            mixPixel(pixel);
    }
}

// ---- shapes and text through the scratch surface

uint32_t CDIBDraw::keyColour() const {
    // Picks for each channel the extreme farther from the colour: 0xFF for values up to 127, else
    // 0. For 0x0010C880 the key is 0x00FF0000. Each channel so differs from the colour by at least
    // 128, which keeps shape and background apart and the divisor in composeScratch away from
    // zero.
    uint32_t key = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        if (((m_colour >> shift) & 0xFF) <= 127)
            key |= uint32_t(0xFF) << shift;
    }
    return key;
}

CRect CDIBDraw::prepareScratch(const CRect& bounds) {
    if (!m_scratch)
        m_scratch = create(m_size);
    // The image's own rectangle in logical coordinates, so the result can be compared with bounds
    // and never leaves the pixels.
    CRect area = CRect{-m_origin.x, -m_origin.y, m_size.width, m_size.height}.intersect(bounds);
    // Returns before the scratch is shifted or clipped, so the caller must not call restoreScratch
    // for an empty area.
    if (isEmpty(area))
        return area;
    m_scratch->setOpacity(1.0);
    m_scratch->setColor(keyColour());
    m_scratch->translate(m_origin);
    // Filled before the clip is pushed: the whole area must hold the key, or remains of an earlier
    // shape outside the clip would be blended on as well.
    m_scratch->fillRect(area);
    // pushClip takes a logical rectangle, so the origin comes off the device clip here, and the
    // scratch must already be translated.
    m_scratch->pushClip(CRect{m_currentClip.x - m_origin.x, m_currentClip.y - m_origin.y, m_currentClip.width,
                              m_currentClip.height});
    m_scratch->setColor(m_colour);
    return area;
}

void CDIBDraw::composeScratch(const CRect& area, bool antialiased) {
    const CRect device = moved(area, m_origin);
    const uint8_t keyBlue = blueOf(keyColour());
    // Maps the distance from the key to 0..255. With colour blue 200 the key is 0 and the scale
    // 1.275, so a pixel of 100 gets alpha 127. With a key of 255 the scale is negative, and so is
    // the difference.
    const double scale = 255.0 / (int(blueOf(m_colour)) - int(keyBlue));
    P<IRGBAImage> scratchImage = m_scratch->m_image;
    uint8_t* buffer = scratchImage->getBuffer();
    for (int32_t y = device.y; y < device.y + device.height; ++y) {
        uint8_t* pixel = buffer + (ptrdiff_t(y) * m_size.width + device.x) * 4;
        for (int32_t x = 0; x < device.width; ++x, pixel += 4) {
            // Blue alone decides, since the key's blue is never the colour's blue.
            if (pixel[0] == keyBlue) {
                pixel[3] = 0;
            } else if (!antialiased) {
                pixel[3] = 0xFF;
            } else {
                // Antialiased text shades between key and colour: the shade is the coverage.
                const double coverage = (int(pixel[0]) - int(keyBlue)) * scale;
                pixel[3] = uint8_t(std::min(255, std::max(0, int(coverage))));
                pixel[0] = blueOf(m_colour);
                pixel[1] = greenOf(m_colour);
                pixel[2] = redOf(m_colour);
            }
        }
    }
    // Makes the alpha just written count. drawImage then applies this surface's clip and opacity,
    // which the scratch was drawn without.
    scratchImage->setOpaque(false);
    drawImage(CPoint{device.x - m_origin.x, device.y - m_origin.y}, scratchImage.get(), &device);
}

void CDIBDraw::restoreScratch() {
    // An opaque image is what lets the scratch draw straight through GDI. Left non-opaque, the
    // next shape would be blended there through a scratch of its own.
    m_scratch->m_image->setOpaque(true);
    // Undoes the shift with the current m_origin, so the origin must not change between
    // prepareScratch and here.
    m_scratch->translate(CPoint{-m_origin.x, -m_origin.y});
    m_scratch->popClip();
}

void CDIBDraw::blendThroughScratch(const CRect& bounds, bool antialiased,
                                   const std::function<void(CDIBDraw& scratch)>& drawShape) {
    CRect area = prepareScratch(bounds);
    if (isEmpty(area))
        return;
    // A shape that fails must not leave the scratch shifted for the next one.
    struct Restore {
        CDIBDraw& surface;
        ~Restore() { surface.restoreScratch(); }
    } restore{*this};
    drawShape(*m_scratch);
    composeScratch(area, antialiased);
}

void CDIBDraw::blendEllipse(const CRect& rect, int32_t penWidth) {
    // The bounds allow for the pen width, as the outline can reach beyond rect.
    blendThroughScratch(ellipseBounds(rect, penWidth), false,
                        [&](CDIBDraw& scratch) { scratch.drawEllipse(rect, penWidth); });
}

void CDIBDraw::blendFillEllipse(const CRect& rect) {
    blendThroughScratch(rect, false, [&](CDIBDraw& scratch) { scratch.fillEllipse(rect); });
}

void CDIBDraw::blendText(const CPoint& topLeft, const String& text) {
    // Measured with this surface's font, so the scratch must be given the same font before it
    // draws, or the text could outgrow the prepared area.
    CSize extent = getTextExtent(text);
    blendThroughScratch(CRect{topLeft.x, topLeft.y, extent.width, extent.height}, true, [&](CDIBDraw& scratch) {
        scratch.setFont(m_font.get());
        scratch.drawText(topLeft, text);
    });
}

// ---- images

void CDIBDraw::drawImage(const CPoint& at, IImage* image, const CRect* sourceRect) {
    if (m_alpha == 0)
        return;
    CRect source = wholeOrPart(required(image, "CDIBDraw::drawImage"), sourceRect);
    if (isEmpty(m_currentClip))
        return;
    const CRect target{at.x + m_origin.x, at.y + m_origin.y, source.width, source.height};
    // A clip restored from a larger surface reaches beyond this one's pixels.
    const CRect visible = target.intersect(m_currentClip).intersect(CRect{0, 0, m_size.width, m_size.height});
    if (isEmpty(visible))
        return;
    // What is cut off on the left or top is skipped in the source too: an image 50 wide at device
    // x -10 is read from its column 10 on, 40 columns wide.
    source.x += visible.x - target.x;
    source.y += visible.y - target.y;
    source.width = visible.width;
    source.height = visible.height;

    const int32_t stride = m_image->getStride();
    uint8_t* first = m_image->getFirstRow() + ptrdiff_t(visible.y) * stride + ptrdiff_t(visible.x) * 4;
    P<IImageScan> scan = image->createScan(m_format.get(), &source, false, nullptr);
    blendScan(first, stride, scan, 0, visible.width, visible.height, m_effectiveOpacity, m_image->isOpaque(),
              image->isOpaque());
}

void CDIBDraw::drawImageScaled(const CRect& target, IImage* image, const CRect* sourceRect) {
    if (m_alpha == 0)
        return;
    CRect source = wholeOrPart(required(image, "CDIBDraw::drawImageScaled"), sourceRect);
    // Equal sizes need no scaling, so the plain path takes over.
    if (target.width == source.width && target.height == source.height) {
        drawImage(CPoint{target.x, target.y}, image, &source);
        return;
    }
    if (isEmpty(m_currentClip))
        return;
    const CRect device = moved(target, m_origin);
    const CRect visible = device.intersect(m_currentClip).intersect(CRect{0, 0, m_size.width, m_size.height});
    if (isEmpty(visible))
        return;
    P<IImageScan> scan = image->createScan(m_format.get(), &source, false, nullptr);
    // Scales the whole source to the whole target and only then skips the hidden rows and columns,
    // so clipping does not shift the scaled pixels. A target at device y -20 skips 20 scaled rows.
    P<IImageScan> scaled = P<IImageScan>(CScalingImageScan::create(scan, CSize{target.width, target.height}));
    scaled->skipRows(visible.y - device.y);
    const int32_t stride = m_image->getStride();
    uint8_t* first = m_image->getFirstRow() + ptrdiff_t(visible.y) * stride + ptrdiff_t(visible.x) * 4;
    blendScan(first, stride, scaled, visible.x - device.x, visible.width, visible.height, m_effectiveOpacity,
              m_image->isOpaque(), image->isOpaque());
}

} // namespace win32
} // namespace gui
} // namespace kivo
