// The GDI calls of fonts and drawing that tests cannot steer under Wine: a
// screen of another DPI, a device context or font that cannot be made, a
// system without msimg32's AlphaBlend, and the per-row copies of images.
#pragma once

#include <windows.h>

namespace kivo {
namespace gui {
namespace win32 {

using AlphaBlendFunction = BOOL(WINAPI*)(HDC dest, int destX, int destY, int destWidth, int destHeight, HDC source,
                                         int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                         BLENDFUNCTION blend);

struct GdiFunctions {
    HDC(WINAPI* createCompatibleDC)(HDC dc);
    int(WINAPI* setDIBitsToDevice)(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                                   UINT startScan, UINT scanLines, const VOID* bits, const BITMAPINFO* info,
                                   UINT usage);
    // AlphaBlend of msimg32.dll, null when it is missing; asked once per attach.
    AlphaBlendFunction (*lookUpAlphaBlend)();
    int(WINAPI* getDeviceCaps)(HDC dc, int index);
    HFONT(WINAPI* createFontIndirect)(const LOGFONTW* description);
};

// The system's own unless a test has put others here.
GdiFunctions& gdiFunctions();

} // namespace win32
} // namespace gui
} // namespace kivo
