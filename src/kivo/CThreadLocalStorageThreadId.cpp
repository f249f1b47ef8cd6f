/*
 * Keeps one value per thread in a single list that is searched by thread id, with one mutex for
 * the list and its items. Both set and get read the calling thread's id before they take the lock,
 * then walk the list. A thread gets its item on its first set; until then get answers null.
 */
#include "kivo/CThreadLocalStorageThreadId.h"

#include "kivo/CArray.h"
#include "kivo/Cast.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/IThreadManager.h"
#include "kivo/String.h"

namespace kivo {

namespace {

uint64_t currentThreadId() {
    return getGlobalInstance<IThreadManager>()->getCurrentThreadId();
}

} // namespace

CThreadLocalStorageThreadId::CThreadLocalItem::CThreadLocalItem(IBase* value)
    : m_threadId(currentThreadId()), m_value(value) {}

CThreadLocalStorageThreadId::CThreadLocalStorageThreadId() : m_items(createArray()) {}

CThreadLocalStorageThreadId::~CThreadLocalStorageThreadId() {}

void CThreadLocalStorageThreadId::setPointer(void*) {
    throw CMethodNotImplementedError(String());
}

void* CThreadLocalStorageThreadId::getPointer() {
    throw CMethodNotImplementedError(String());
}

void CThreadLocalStorageThreadId::set(IBase* object) {
    uint64_t threadId = currentThreadId();
    P<IBase> replaced;
    {
        CLock lock(m_mutex);
        bool matched = false;
        for (int32_t i = 0, count = m_items->getCount(); i < count; ++i) {
            CThreadLocalItem* item = cast<CThreadLocalItem>(m_items->get(i));
            if (item->getThreadId() == threadId) {
                if (!matched)
                    replaced = item->getValue();
                item->setValue(object);
                matched = true;
            }
        }
        // The item's constructor reads the thread id again, which gives the same id because it
        // runs on the calling thread.
        if (!matched)
            m_items->add(make<CThreadLocalItem>(object));
    }
    // The replaced value dies here, outside the lock, in case its destructor
    // uses the store.
}

// Hands out a plain pointer whose reference stays with the item, so a later set on the same thread
// can end the object while a caller still uses it.
IBase* CThreadLocalStorageThreadId::get() {
    uint64_t threadId = currentThreadId();
    CLock lock(m_mutex);
    for (int32_t i = 0, count = m_items->getCount(); i < count; ++i) {
        CThreadLocalItem* item = cast<CThreadLocalItem>(m_items->get(i));
        if (item->getThreadId() == threadId)
            return item->getValue();
    }
    return nullptr;
}

} // namespace kivo
