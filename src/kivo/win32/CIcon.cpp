/*
 * Wraps an icon handle, measures it through the bitmaps behind it, and destroys it at the end if
 * the ownership flag is set by then.
 */
#include "kivo/win32/CIcon.h"

#include <cstdlib>

namespace kivo {
namespace win32 {

CIcon::CIcon(HICON icon, bool ownsHandle) : m_icon(icon), m_ownsHandle(ownsHandle) {}

CIcon::~CIcon() {
    // A handle that will not go away leaves nothing to do.
    if (m_ownsHandle && m_icon)
        DestroyIcon(m_icon);
}

CSize CIcon::getSize() {
    CSize size;
    ICONINFO info = {};
    if (!m_icon || !GetIconInfo(m_icon, &info))
        return size;
    BITMAP bitmap = {};
    if (info.hbmColor) {
        if (GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap))
            size = CSize{std::abs(bitmap.bmWidth), std::abs(bitmap.bmHeight)};
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap)) {
        // A 32 by 32 monochrome icon has a 32 by 64 mask, so 64 / 2 gives 32.
        size = CSize{std::abs(bitmap.bmWidth), std::abs(bitmap.bmHeight) / 2};
    }
    // GetIconInfo creates both bitmaps for its caller; without these deletes each call would leak
    // GDI objects.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

void CIcon::setOwnsHandle(bool ownsHandle) {
    m_ownsHandle = ownsHandle;
}

bool CIcon::ownsHandle() {
    return m_ownsHandle;
}

HICON CIcon::getHICON() {
    return m_icon;
}

} // namespace win32
} // namespace kivo
