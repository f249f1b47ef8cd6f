#include "kivo/gui/CImageScanConverterManager.h"

#include "kivo/CLock.h"

namespace kivo {
namespace gui {

CImageScanConverterManager::CImageScanConverterManager() {}

CImageScanConverterManager::~CImageScanConverterManager() {}

void CImageScanConverterManager::addFactory(IImageScanConverterFactory* factory) {
    CLock lock(m_mutex);
    m_factories.push_back(factory);
}

std::vector<P<IImageScanConverterFactory>> CImageScanConverterManager::getFactories() const {
    CLock lock(m_mutex);
    return m_factories;
}

} // namespace gui
} // namespace kivo
