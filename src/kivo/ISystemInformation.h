// Facts about the machine: displays, processor, processes, network adapters.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class ISystemInformation : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<ISystemInformation> createGlobalInstance<ISystemInformation>();

} // namespace kivo
