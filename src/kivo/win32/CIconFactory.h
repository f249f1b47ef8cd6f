// The process's icon factory: loads the icon of any icon URI ("winsysicon",
// "iconfile", "winresicon", "embeddedresourceicon", "winHandle", "winModRes"
// or an icon file), hands out the stock icon URIs from shell32 or, from
// Windows Vista on, imageres, and packs pixels into embedded-icon URIs.
// Fixed after construction, so any thread may use it.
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

    P<IIcon> loadIcon(const IURI* uri, CSize size) override;
    P<IURI> getStockIconURI(int32_t stockIconIndex) override;
    P<IURI> createEmbeddedIconURI(const void* pixels, int32_t stride, int32_t height) override;

protected:
    // For a stock table of the other Windows generation than the running one.
    explicit CIconFactory(bool vistaOrLater);

private:
    P<IIcon> loadSystemIcon(const IURI& uri);
    P<IIcon> loadIconFile(const IURI& uri);
    P<IIcon> loadResourceIcon(const IURI& uri, CSize size);
    P<IIcon> loadEmbeddedIcon(const IURI& uri);

    // Owned by the system, never destroyed.
    HIMAGELIST m_systemSmallImageList;
    bool m_vistaOrLater;
};

} // namespace win32
} // namespace kivo
