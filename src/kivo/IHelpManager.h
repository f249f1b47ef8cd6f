// Makes help objects that show topics of compiled help files.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IHelpManager : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IHelpManager> createGlobalInstance<IHelpManager>();

} // namespace kivo
