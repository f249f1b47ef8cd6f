// An image: a rectangle of pixels in one pixel format, read row by row
// through scans.
#pragma once

#include "kivo/CRect.h"
#include "kivo/CSize.h"
#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/gui/IImageScan.h"
#include "kivo/gui/IImageScanConverterFactory.h"
#include "kivo/gui/IPixelFormat.h"

namespace kivo {
namespace gui {

class IImage : public virtual IBase {
public:
    virtual CSize getSize() const = 0;
    // Every pixel is known to be fully opaque.
    virtual bool isOpaque() const = 0;
    virtual P<IPixelFormat> getPixelFormat() const = 0;
    // A scan of rect (the whole image when null) in format; when format is not
    // the image's own, a converter comes from factory, or from the global
    // manager when factory is null. tryCreateScan gives null when no converter
    // exists, createScan raises CImageConversionError. reserved is not used.
    virtual P<IImageScan> tryCreateScan(IPixelFormat* format, const CRect* rect, bool reserved,
                                        IImageScanConverterFactory* factory) = 0;
    virtual P<IImageScan> createScan(IPixelFormat* format, const CRect* rect, bool reserved,
                                     IImageScanConverterFactory* factory) = 0;
    // The object that keeps a borrowed pixel buffer alive; null allowed.
    virtual void setBufferOwner(IBase* owner) = 0;
    virtual P<IBase> getBufferOwner() const = 0;
    // Any object a user attaches; null allowed.
    virtual void setUserObject(IBase* object) = 0;
    virtual P<IBase> getUserObject() const = 0;
};

} // namespace gui
} // namespace kivo
