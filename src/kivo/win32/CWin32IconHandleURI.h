// A "winHandle" URI that carries a live icon handle and owns it, so that
// code which finds an icon only as a handle can still hand out an icon URI.
// The handle is valid exactly as long as the URI object lives.
#pragma once

#include "kivo/CURI.h"

#include <windows.h>

namespace kivo {
namespace win32 {

class CWin32IconHandleURI : public CURI {
public:
    // Scheme "winHandle", path "/" and the handle's unsigned decimal value.
    explicit CWin32IconHandleURI(HICON icon);
    // Destroys the icon, when there is one.
    ~CWin32IconHandleURI() override;

    CWin32IconHandleURI(const CWin32IconHandleURI&) = delete;
    CWin32IconHandleURI& operator=(const CWin32IconHandleURI&) = delete;

    HICON getIcon() const;

private:
    HICON m_icon;
};

} // namespace win32
} // namespace kivo
