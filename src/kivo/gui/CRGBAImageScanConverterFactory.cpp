/*
 * Pairs a scan with an RGBA converter when both its own format and the wanted one are RGBA
 * formats. createConverter runs tryCreateConverter and turns a null result into a
 * CImageConversionError that names both formats, so a caller picks between testing for null and
 * catching. No state is kept between calls.
 */
#include "kivo/gui/CRGBAImageScanConverterFactory.h"

#include "kivo/Cast.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/gui/CImageConversionError.h"
#include "kivo/gui/CImageScanConverterManager.h"
#include "kivo/gui/CRGBAImageScanConverter.h"

namespace kivo {
namespace gui {

CRGBAImageScanConverterFactory::CRGBAImageScanConverterFactory() {}

P<IImageScan> CRGBAImageScanConverterFactory::tryCreateConverter(IImageScan* source, IPixelFormat* target) {
    const IRGBAPixelFormat* to = cast<IRGBAPixelFormat>(target);
    // Held in a counted pointer so the format object stays alive while the cast looks at it.
    P<IPixelFormat> sourceFormat = source->getPixelFormat();
    if (!to || !cast<IRGBAPixelFormat>(sourceFormat.get()))
        return nullptr;
    return CRGBAImageScanConverter::create(source, to);
}

P<IImageScan> CRGBAImageScanConverterFactory::createConverter(IImageScan* source, IPixelFormat* target) {
    if (P<IImageScan> converter = tryCreateConverter(source, target))
        return converter;
    throw CImageConversionError(localize(String("kivo.gui.CRGBAImageScanConverter.CannotConvert"),
                                         String("Cannot convert from '%SOURCE%' to '%DEST%'."))
                                    .replace(String("%SOURCE%"), formatText(source->getPixelFormat()))
                                    .replace(String("%DEST%"), formatText(target)));
}

} // namespace gui
} // namespace kivo
