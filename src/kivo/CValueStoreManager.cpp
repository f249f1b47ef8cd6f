#include "kivo/CValueStoreManager.h"

#include "kivo/CLock.h"

namespace kivo {

CValueStoreManager::CValueStoreManager() {}

CValueStoreManager::~CValueStoreManager() {}

void CValueStoreManager::addFactory(IValueStoreFactory* factory) {
    CLock lock(m_mutex);
    m_factories.push_back(factory);
}

std::vector<P<IValueStoreFactory>> CValueStoreManager::getFactories() const {
    CLock lock(m_mutex);
    return m_factories;
}

} // namespace kivo
