// One logical thread-local slot of the global storage manager. The registry's
// entry keyed by the class itself is the slot shared by the library; create
// makes a further slot for any other user.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CThreadLocalStorageManager.h"
#include "kivo/IThreadLocalStorage.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CThreadLocalStorage : public CObject, public virtual IThreadLocalStorage {
public:
    CThreadLocalStorage();
    // Frees the slot, which releases the values it held on every thread.
    ~CThreadLocalStorage() override;

    CThreadLocalStorage(const CThreadLocalStorage&) = delete;
    CThreadLocalStorage& operator=(const CThreadLocalStorage&) = delete;

    static P<CThreadLocalStorage> create();

    void setPointer(void* pointer) override;
    // Reads are inline and final, so that a caller holding the class itself
    // pays one native slot read and an index.
    void* getPointer() final { return m_manager->getPointer(m_index); }
    void set(IBase* object) override;
    IBase* get() final { return m_manager->get(m_index); }

private:
    int32_t m_index;
    P<CThreadLocalStorageManager> m_manager;
};

template <class I> P<I> createGlobalInstance();
template <> P<CThreadLocalStorage> createGlobalInstance<CThreadLocalStorage>();

} // namespace kivo
