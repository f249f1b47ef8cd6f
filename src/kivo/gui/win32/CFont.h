// A font over a Windows HFONT. Its metrics are read once, when the object is
// made, from a device context (the screen when none is given), and never
// change. The font selected in a drawing surface's device context is wrapped
// without ownership; derived fonts own their handles.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/gui/win32/IWin32Font.h"

namespace kivo {
namespace gui {
namespace win32 {

class CFont : public CObject, public virtual IWin32Font {
public:
    // An owned font is deleted when the object goes.
    CFont(HFONT font, HDC dc, bool owned);
    ~CFont() override;

    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // A new font object that owns the handle.
    static P<CFont> create(HFONT font, HDC dc);

    String getName() override { return m_name; }
    int32_t getStyle() override { return m_style; }
    int32_t getAntialiasing() override { return m_antialiasing; }
    int32_t getSize() override { return m_size; }
    int32_t getAscent() override { return m_ascent; }
    int32_t getDescent() override { return m_descent; }
    int32_t getExternalLeading() override { return m_externalLeading; }
    // Raises CError when GDI makes no such font.
    P<IFont> createDerivedFont(int32_t size, int32_t style) override;

    HFONT getHFONT() override { return m_font; }

private:
    HFONT m_font;
    bool m_owned;
    String m_name;
    int32_t m_style;
    int32_t m_antialiasing;
    int32_t m_size;
    int32_t m_ascent;
    int32_t m_descent;
    int32_t m_externalLeading;
};

} // namespace win32
} // namespace gui
} // namespace kivo
