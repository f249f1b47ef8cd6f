// One logical thread-local slot of the storage manager; the registry's entry
// keyed by the class itself is the slot shared by the library.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"

namespace kivo {

class CThreadLocalStorage : public CObject {
public:
    CThreadLocalStorage();
};

template <class I> P<I> createGlobalInstance();
template <> P<CThreadLocalStorage> createGlobalInstance<CThreadLocalStorage>();

} // namespace kivo
