/*
 * Opens value stores by trying the registered factories in turn until one returns a store.
 * Opening, registering and listing share one mutex, so another thread's change to the list waits
 * for a running open.
 */
#include "kivo/CValueStoreManager.h"

#include "kivo/CArray.h"
#include "kivo/CLock.h"
#include "kivo/Cast.h"

namespace kivo {

CValueStoreManager::CValueStoreManager() : m_factories(createArray()) {}

CValueStoreManager::~CValueStoreManager() {}

P<IValueStore> CValueStoreManager::open(const IURI& uri, uint32_t mode) {
    CLock lock(m_mutex);
    // Read once, so factories added during the walk do not lengthen it.
    int32_t count = m_factories->getCount();
    // A factory that unregisters one while it opens must not make the walk
    // run past the list.
    for (int32_t i = 0; i < count && i < m_factories->getCount(); ++i) {
        // This reference keeps the factory alive even if it unregisters itself while opening.
        P<IValueStoreFactory> factory = checkedCast<IValueStoreFactory>(m_factories->get(i));
        if (!factory)
            continue;
        if (P<IValueStore> store = factory->open(uri, mode))
            return store;
    }
    return nullptr;
}

void CValueStoreManager::addFactory(IValueStoreFactory* factory) {
    CLock lock(m_mutex);
    m_factories->add(factory);
}

void CValueStoreManager::removeFactory(IValueStoreFactory* factory) {
    CLock lock(m_mutex);
    m_factories->remove(factory);
}

// Returns a copy holding its own references, so callers can walk it without the mutex.
std::vector<P<IValueStoreFactory>> CValueStoreManager::getFactories() const {
    CLock lock(m_mutex);
    std::vector<P<IValueStoreFactory>> factories;
    for (int32_t i = 0; i < m_factories->getCount(); ++i)
        factories.push_back(checkedCast<IValueStoreFactory>(m_factories->get(i)));
    return factories;
}

} // namespace kivo
