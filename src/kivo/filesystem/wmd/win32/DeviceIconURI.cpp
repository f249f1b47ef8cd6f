/*
 * Turns an icon handle into a URI that carries the pixels themselves. The icon is split into its
 * colour and mask bitmaps, the colour bitmap is read as 32-bit pixels, and the mask is read only
 * when those pixels hold no alpha. Any step that fails gives null.
 */
#include "kivo/filesystem/wmd/win32/DeviceIconURI.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IIconFactory.h"
#include "kivo/win32/CScopedDC.h"
#include "kivo/win32/CScopedGdiObject.h"

#include <cstdint>
#include <vector>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

// Top row first, blue, green, red, alpha.
bool readPixels(HDC dc, HBITMAP bitmap, LONG width, LONG height, std::vector<uint8_t>& pixels) {
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    // A negative height asks GDI for the top row first; a positive one would deliver the rows
    // bottom up.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS) ==
           height;
}

} // namespace

P<IURI> createDeviceIconURI(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info))
        return nullptr;
    // GetIconInfo creates both bitmaps for the caller, so they get owners before the checks below
    // can return.
    kivo::win32::CScopedGdiObject colour(info.hbmColor);
    kivo::win32::CScopedGdiObject mask(info.hbmMask);
    BITMAP size = {};
    if (!info.hbmColor || !info.hbmMask || !GetObjectW(info.hbmColor, sizeof(size), &size) || size.bmWidth <= 0 ||
        size.bmHeight <= 0)
        return nullptr;
    kivo::win32::CScopedDC dc(CreateCompatibleDC(nullptr));
    std::vector<uint8_t> pixels;
    if (!dc.get() || !readPixels(dc.get(), info.hbmColor, size.bmWidth, size.bmHeight, pixels))
        return nullptr;
    // Alpha is every fourth byte, from index 3. One non-zero value is enough to keep the alpha as
    // read; all zeros would make the icon invisible, so the mask decides instead.
    bool hasAlpha = false;
    for (size_t at = 3; at < pixels.size() && !hasAlpha; at += 4)
        hasAlpha = pixels[at] != 0;
    if (!hasAlpha) {
        std::vector<uint8_t> transparent;
        if (!readPixels(dc.get(), info.hbmMask, size.bmWidth, size.bmHeight, transparent))
            return nullptr;
        // A set mask bit lets the background through.
        for (size_t at = 0; at < pixels.size(); at += 4)
            pixels[at + 3] = transparent[at] ? 0 : 255;
    }
    // Four bytes a pixel without padding: a 32 pixel wide icon has rows of 128 bytes.
    return getGlobalInstance<IIconFactory>()->createEmbeddedIconURI(pixels.data(), size.bmWidth * 4,
                                                                     size.bmHeight);
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
