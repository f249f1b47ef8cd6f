// The library's icon object: an HICON with a flag that says whether the
// object destroys it. Icons from the system's shared cache or carried by a
// "winHandle" URI belong to someone else and are left alone.
#pragma once

#include "kivo/CObject.h"
#include "kivo/win32/IWin32Icon.h"

namespace kivo {
namespace win32 {

class CIcon : public CObject, public virtual IWin32Icon {
public:
    CIcon(HICON icon, bool ownsHandle);
    ~CIcon() override;

    CIcon(const CIcon&) = delete;
    CIcon& operator=(const CIcon&) = delete;

    // The colour bitmap's size; a monochrome icon's mask holds the AND and
    // the XOR mask one above the other, so its height counts half.
    CSize getSize() override;

    void setOwnsHandle(bool ownsHandle) override;
    bool ownsHandle() override;
    HICON getHICON() override;

private:
    HICON m_icon;
    bool m_ownsHandle;
};

} // namespace win32
} // namespace kivo
