// File types by extension, with their descriptions and associations.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IFileTypesManager : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IFileTypesManager> createGlobalInstance<IFileTypesManager>();

} // namespace kivo
