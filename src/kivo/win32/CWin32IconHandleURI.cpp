/*
 * Pairs a URI text made from an icon handle with ownership of that handle, which the destructor
 * releases.
 */
#include "kivo/win32/CWin32IconHandleURI.h"

#include "kivo/CInt64.h"

#include <cstdint>

namespace kivo {
namespace win32 {

namespace {

String handlePath(HICON icon) {
    // Windows handles carry 32 significant bits. Going through uint32_t drops any sign extension,
    // so 0xFFFF0001 gives "/4294901761", not a negative number.
    uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(icon));
    return String(L"/") + CInt64::toString(static_cast<int64_t>(value));
}

} // namespace

CWin32IconHandleURI::CWin32IconHandleURI(HICON icon)
    : CURI(String(L"winHandle"), handlePath(icon), String(nullptr), String(nullptr), String(nullptr),
           String(nullptr), String(nullptr)),
      m_icon(icon) {}

CWin32IconHandleURI::~CWin32IconHandleURI() {
    if (m_icon)
        DestroyIcon(m_icon);
}

HICON CWin32IconHandleURI::getIcon() const {
    return m_icon;
}

} // namespace win32
} // namespace kivo
