// Loads icons as RGBA images from icon URIs.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IIconFactory : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IIconFactory> createGlobalInstance<IIconFactory>();

} // namespace kivo
