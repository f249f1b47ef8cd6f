// Makes scan converters from and to the RGBA image formats.
#pragma once

#include "kivo/CObject.h"
#include "kivo/gui/IImageScanConverterFactory.h"

namespace kivo {
namespace gui {

class CRGBAImageScanConverterFactory : public CObject, public virtual IImageScanConverterFactory {
public:
    CRGBAImageScanConverterFactory();
};

} // namespace gui
} // namespace kivo
