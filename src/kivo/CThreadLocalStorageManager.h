// Multiplexes logical thread-local slots over one native slot; one registry
// entry keyed by the class itself.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"

namespace kivo {

class CThreadLocalStorageManager : public CObject {
public:
    CThreadLocalStorageManager();
};

template <class I> P<I> createGlobalInstance();
template <> P<CThreadLocalStorageManager> createGlobalInstance<CThreadLocalStorageManager>();

} // namespace kivo
