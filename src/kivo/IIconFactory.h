// Icons by URI: loading the icon any icon URI names, the stock icons' URIs
// and URIs that carry their own pixels.
#pragma once

#include "kivo/CSize.h"
#include "kivo/IBase.h"
#include "kivo/IIcon.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IURI;

class IIconFactory : public virtual IBase {
public:
    // The icon the URI names. The size picks the small (16 wide or high) or
    // the large icon of a "winresicon" URI; every other form gives the icon
    // at its source's size. Throws when there is no such icon.
    virtual P<IIcon> loadIcon(const IURI* uri, CSize size) = 0;
    // The "winresicon" URI of one of the 13 stock icons; any other index
    // gives the generic document icon.
    virtual P<IURI> getStockIconURI(int32_t stockIconIndex) = 0;
    // An "embeddedresourceicon" URI carrying height rows of stride bytes of
    // 32-bit pixels (blue, green, red, alpha), top row first; the width is
    // stride / 4.
    virtual P<IURI> createEmbeddedIconURI(const void* pixels, int32_t stride, int32_t height) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IIconFactory> createGlobalInstance<IIconFactory>();

} // namespace kivo
