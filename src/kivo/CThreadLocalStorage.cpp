/*
 * Ties one slot of the global storage manager to an object's lifetime: the constructor takes an
 * index, stores pass it on, and the destructor hands it back while m_manager still holds the
 * manager.
 */
#include "kivo/CThreadLocalStorage.h"

#include "kivo/CGlobalObjFactory.h"

namespace kivo {

namespace {

P<CThreadLocalStorageManager> globalManager() {
    return getGlobalInstance<CThreadLocalStorageManager>();
}

} // namespace

CThreadLocalStorage::CThreadLocalStorage() : m_manager(globalManager()) {
    m_index = m_manager->allocateSlot();
}

CThreadLocalStorage::~CThreadLocalStorage() {
    m_manager->freeSlot(m_index);
}

P<CThreadLocalStorage> CThreadLocalStorage::create() {
    return make<CThreadLocalStorage>();
}

void CThreadLocalStorage::setPointer(void* pointer) {
    m_manager->setPointer(m_index, pointer);
}

void CThreadLocalStorage::set(IBase* object) {
    m_manager->set(m_index, object);
}

} // namespace kivo
