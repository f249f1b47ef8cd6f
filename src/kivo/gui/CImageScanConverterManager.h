// The scan-converter manager the registry serves: keeps its factories in the
// order they were added and asks them the other way round, so a factory added
// later overrides the ones before it.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/gui/IImageScanConverterManager.h"

#include <vector>

namespace kivo {
namespace gui {

class CImageScanConverterManager : public CObject, public virtual IImageScanConverterManager {
public:
    CImageScanConverterManager();
    ~CImageScanConverterManager() override;

    CImageScanConverterManager(const CImageScanConverterManager&) = delete;
    CImageScanConverterManager& operator=(const CImageScanConverterManager&) = delete;

    void addFactory(IImageScanConverterFactory* factory) override;
    bool removeFactory(IImageScanConverterFactory* factory) override;
    // The first converter a factory gives, the last added factory first.
    P<IImageScan> tryCreateConverter(IImageScan* source, IPixelFormat* target) override;
    // Raises CImageConversionError, with both formats named, when no factory
    // gives one.
    P<IImageScan> createConverter(IImageScan* source, IPixelFormat* target) override;

    // The registered factories, first added first.
    std::vector<P<IImageScanConverterFactory>> getFactories() const;

private:
    P<IArray> m_factories;
    CMutexHolder m_mutex;
};

// The text of a format for conversion messages.
String formatText(const IBase* format);

} // namespace gui
} // namespace kivo
