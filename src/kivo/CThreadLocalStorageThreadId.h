// Values per thread without native storage: a locked list of items keyed by
// thread id. Items are never removed, so a later thread with the same id finds
// the item of an ended one. It holds counted objects only; the raw-pointer
// operations raise CMethodNotImplementedError.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/IArray.h"
#include "kivo/CObject.h"
#include "kivo/IThreadLocalStorage.h"
#include "kivo/P.h"

#include <cstdint>

namespace kivo {

class CThreadLocalStorageThreadId : public CObject, public virtual IThreadLocalStorage {
public:
    // One thread's value.
    class CThreadLocalItem : public CObject {
    public:
        // Belongs to the calling thread.
        explicit CThreadLocalItem(IBase* value);

        uint64_t getThreadId() const { return m_threadId; }
        IBase* getValue() const { return m_value.get(); }
        void setValue(IBase* value) { m_value = value; }

    private:
        uint64_t m_threadId;
        P<IBase> m_value;
    };

    CThreadLocalStorageThreadId();
    ~CThreadLocalStorageThreadId() override;

    void setPointer(void* pointer) override;
    void* getPointer() override;
    // Gives value to the calling thread's item, adding an item when it has
    // none (also for null).
    void set(IBase* object) override;
    IBase* get() override;

private:
    CMutexHolder m_mutex;
    P<IArray> m_items;  // of CThreadLocalItem
};

} // namespace kivo
