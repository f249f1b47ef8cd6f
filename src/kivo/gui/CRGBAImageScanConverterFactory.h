// Makes converters between any two RGBA pixel formats, equal ones included.
#pragma once

#include "kivo/CObject.h"
#include "kivo/gui/IImageScanConverterFactory.h"

namespace kivo {
namespace gui {

class CRGBAImageScanConverterFactory : public CObject, public virtual IImageScanConverterFactory {
public:
    CRGBAImageScanConverterFactory();

    // Null unless both the source's format and target are RGBA formats.
    P<IImageScan> tryCreateConverter(IImageScan* source, IPixelFormat* target) override;
    P<IImageScan> createConverter(IImageScan* source, IPixelFormat* target) override;
};

} // namespace gui
} // namespace kivo
