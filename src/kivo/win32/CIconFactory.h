// The process's icon factory: stock icon URIs from shell32 or, from Windows
// Vista on, imageres, and embedded-pixel icon URIs.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IIconFactory.h"

#include <windows.h>
#include <commctrl.h>

namespace kivo {
namespace win32 {

class CIconFactory : public CObject, public virtual IIconFactory {
public:
    CIconFactory();

    P<IURI> getStockIconURI(int32_t stockIconIndex) override;
    P<IURI> createEmbeddedIconURI(const void* pixels, int32_t stride, int32_t height) override;

private:
    // Owned by the system, never destroyed.
    HIMAGELIST m_systemSmallImageList;
    bool m_vistaOrLater;
};

} // namespace win32
} // namespace kivo
