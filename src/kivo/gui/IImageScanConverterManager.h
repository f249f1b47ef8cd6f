// The global registry of scan-converter factories, which convert image rows
// between pixel formats.
#pragma once

#include "kivo/P.h"
#include "kivo/gui/IImageScanConverterFactory.h"

namespace kivo {
namespace gui {

class IImageScanConverterManager : public virtual IBase {
public:
    // Adds factory to the manager; keeps a reference to it.
    virtual void addFactory(IImageScanConverterFactory* factory) = 0;
};

} // namespace gui

template <class I> P<I> createGlobalInstance();
template <> P<gui::IImageScanConverterManager> createGlobalInstance<gui::IImageScanConverterManager>();

} // namespace kivo
