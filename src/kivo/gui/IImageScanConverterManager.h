// The registry of scan-converter factories, which convert image rows between
// pixel formats. It is a factory itself: it asks its factories, the one added
// last first.
#pragma once

#include "kivo/P.h"
#include "kivo/gui/IImageScanConverterFactory.h"

namespace kivo {
namespace gui {

class IImageScanConverterManager : public virtual IImageScanConverterFactory {
public:
    // Keeps a reference; the same factory may be added twice.
    virtual void addFactory(IImageScanConverterFactory* factory) = 0;
    // Removes the first entry of the factory; false when there is none.
    virtual bool removeFactory(IImageScanConverterFactory* factory) = 0;
};

// tryCreateConverter and createConverter of the global manager.
P<IImageScan> tryCreateConverterWithGlobalManager(IImageScan* source, IPixelFormat* target);
P<IImageScan> createConverterWithGlobalManager(IImageScan* source, IPixelFormat* target);

} // namespace gui

template <class I> P<I> createGlobalInstance();
template <> P<gui::IImageScanConverterManager> createGlobalInstance<gui::IImageScanConverterManager>();

} // namespace kivo
