// Conversion between native Windows paths and URIs, path validity and child
// tests, environment-variable expansion.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IPathes : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IPathes> createGlobalInstance<IPathes>();

} // namespace kivo
