// The thread services: starting threads, yielding, sleeping and thread ids.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"

namespace kivo {

class IThreadManager : public virtual IBase {
};

template <class I> P<I> createGlobalInstance();
template <> P<IThreadManager> createGlobalInstance<IThreadManager>();

} // namespace kivo
