/*
 * Passes conversion calls on to the global converter manager, fetched for each call; an unknown
 * format pair gives null from one, an exception from the other.
 */
#include "kivo/gui/IImageScanConverterManager.h"

#include "kivo/CGlobalObjFactory.h"

namespace kivo {
namespace gui {

P<IImageScan> tryCreateConverterWithGlobalManager(IImageScan* source, IPixelFormat* target) {
    return getGlobalInstance<IImageScanConverterManager>()->tryCreateConverter(source, target);
}

P<IImageScan> createConverterWithGlobalManager(IImageScan* source, IPixelFormat* target) {
    return getGlobalInstance<IImageScanConverterManager>()->createConverter(source, target);
}

} // namespace gui
} // namespace kivo
