#include "kivo/CStreamManager.h"

#include "kivo/CLock.h"

namespace kivo {

CStreamManager::CStreamManager() {}

CStreamManager::~CStreamManager() {}

void CStreamManager::addStreamFactory(IStreamFactory* factory) {
    CLock lock(m_mutex);
    m_factories.push_back(factory);
}

std::vector<P<IStreamFactory>> CStreamManager::getStreamFactories() const {
    CLock lock(m_mutex);
    return m_factories;
}

} // namespace kivo
