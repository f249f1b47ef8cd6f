// Icons by URI: the stock icons' URIs and URIs that carry their own pixels.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class IURI;

class IIconFactory : public virtual IBase {
public:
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
