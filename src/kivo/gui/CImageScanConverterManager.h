// The global scan-converter manager: keeps the registered factories.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/gui/IImageScanConverterManager.h"

#include <vector>

namespace kivo {
namespace gui {

class CImageScanConverterManager : public CObject, public virtual IImageScanConverterManager {
public:
    CImageScanConverterManager();
    ~CImageScanConverterManager() override;

    void addFactory(IImageScanConverterFactory* factory) override;

    // The registered factories, first registered first.
    std::vector<P<IImageScanConverterFactory>> getFactories() const;

private:
    CMutexHolder m_mutex;
    std::vector<P<IImageScanConverterFactory>> m_factories;
};

} // namespace gui
} // namespace kivo
