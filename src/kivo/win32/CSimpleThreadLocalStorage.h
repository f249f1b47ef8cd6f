// A native thread-local slot over one Windows TLS index.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ISimpleThreadLocalStorage.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class CSimpleThreadLocalStorage : public CObject, public virtual ISimpleThreadLocalStorage {
public:
    // When Windows has no index left the slot keeps the failure value: every
    // set is lost and every get answers null.
    CSimpleThreadLocalStorage();
    ~CSimpleThreadLocalStorage() override;

    CSimpleThreadLocalStorage(const CSimpleThreadLocalStorage&) = delete;
    CSimpleThreadLocalStorage& operator=(const CSimpleThreadLocalStorage&) = delete;

    void set(void* pointer) override;
    void* get() override;
    // The Windows index; TLS_OUT_OF_INDEXES when Windows had none left.
    uint32_t getIndex() const { return m_index; }

private:
    uint32_t m_index;
};

} // namespace win32
} // namespace kivo
