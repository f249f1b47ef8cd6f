/*
 * Reads a font's name, style and metrics from GDI once, by selecting it briefly into a device
 * context, and makes variants of it. A derived font starts from the LOGFONT of the existing
 * handle, takes a new size and style, and passes through create, which gives the new object its
 * handle to own.
 */
#include "kivo/gui/win32/CFont.h"

#include "kivo/CError.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/gui/win32/GdiFunctions.h"
#include "kivo/gui/win32/ScreenDPI.h"

#include <vector>

namespace kivo {
namespace gui {
namespace win32 {

CFont::CFont(HFONT font, HDC dc, bool owned)
    : m_font(font), m_owned(owned), m_style(0), m_antialiasing(-1), m_size(0), m_ascent(0), m_descent(0),
      m_externalLeading(0) {
    // Only a screen DC fetched here is released below; one passed in stays with the caller.
    HDC screen = dc ? nullptr : GetWindowDC(nullptr);
    if (!dc)
        dc = screen;

    LOGFONTW description = {};
    GetObjectW(font, sizeof(description), &description);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    int length = GetTextFaceW(dc, 0, nullptr);
    // The buffer is larger than the length passed to GDI and filled with zeros, so the name ends
    // in a null even when GetTextFaceW fails.
    std::vector<wchar_t> face(size_t(length > 0 ? length : 0) + 12, L'\0');
    GetTextFaceW(dc, int(face.size()) - 2, face.data());
    m_name = String::fromWChar(face.data());
    const float dpi = float(gdiFunctions().getDeviceCaps(dc, LOGPIXELSY));
    // A caller's DC must leave with the font it came with.
    if (previous)
        SelectObject(dc, previous);
    if (screen)
        ReleaseDC(nullptr, screen);

    m_style = (metrics.tmWeight >= FW_BOLD ? Bold : 0) | (metrics.tmItalic ? Italic : 0) |
              (metrics.tmUnderlined ? Underline : 0) | (metrics.tmStruckOut ? StrikeOut : 0);
    m_antialiasing = description.lfQuality == ANTIALIASED_QUALITY      ? 1
                     : description.lfQuality == NONANTIALIASED_QUALITY ? 0
                                                                        : -1;
    // A device that reports no DPI would divide by zero: take it as 96.
    m_size = dpi > 0.0f ? int32_t(metrics.tmHeight / (dpi / 96.0)) : int32_t(metrics.tmHeight);
    m_ascent = metrics.tmAscent;
    m_descent = metrics.tmDescent;
    m_externalLeading = metrics.tmExternalLeading;
}

CFont::~CFont() {
    if (m_owned && m_font)
        DeleteObject(m_font);
}

P<CFont> CFont::create(HFONT font, HDC dc) {
    return make<CFont>(font, dc, true);
}

P<IFont> CFont::createDerivedFont(int32_t size, int32_t style) {
    // -1 keeps the present size or style, each on its own.
    if (size == -1)
        size = m_size;
    if (style == -1)
        style = m_style;
    LOGFONTW description = {};
    // Face, character set and quality carry over from here; the fields set below replace the rest.
    GetObjectW(m_font, sizeof(description), &description);
    description.lfHeight = scaleByScreenDPI(size);
    // Above 96 DPI the size means the character height, not the cell height.
    if (scaleByScreenDPI(96) > 96)
        description.lfHeight = -description.lfHeight;
    // Zero lets GDI choose a width that suits the new height, instead of keeping the old one.
    description.lfWidth = 0;
    description.lfWeight = (style & Bold) ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (style & Italic) ? 1 : 0;
    description.lfUnderline = (style & Underline) ? 1 : 0;
    description.lfStrikeOut = (style & StrikeOut) ? 1 : 0;
    HFONT derived = gdiFunctions().createFontIndirect(&description);
    if (!derived)
        throw CError(localize(String("kivo.gui.win32.CFont.createDerivedFont"),
                              String("Error creating a derived font from '%NAME%'."))
                         .replace(String("%NAME%"), m_name));
    // With no DC given, the new font's metrics are read from the screen.
    return P<IFont>(create(derived, nullptr));
}

} // namespace win32
} // namespace gui
} // namespace kivo
