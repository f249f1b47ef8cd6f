// Makes scans that deliver the rows of another scan in a different pixel
// format, for the format pairs it knows.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/gui/IImageScan.h"
#include "kivo/gui/IPixelFormat.h"

namespace kivo {
namespace gui {

class IImageScanConverterFactory : public virtual IBase {
public:
    // Null when this factory cannot convert source into target.
    virtual P<IImageScan> tryCreateConverter(IImageScan* source, IPixelFormat* target) = 0;
    // Raises CImageConversionError when it cannot.
    virtual P<IImageScan> createConverter(IImageScan* source, IPixelFormat* target) = 0;
};

} // namespace gui
} // namespace kivo
