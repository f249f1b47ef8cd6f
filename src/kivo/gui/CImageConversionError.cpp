/*
 * Builds the localized message before the CError base is constructed, choosing the text by whether
 * the details are null and putting them in after the lookup, wherever the translation has its
 * placeholder.
 */
#include "kivo/gui/CImageConversionError.h"

#include "kivo/IStringLocalizer.h"

namespace kivo {
namespace gui {

namespace {

String messageFor(const String& details) {
    if (details->isNull())
        return localize(String("kivo.gui.CImageConversionError.Desc.NoDetails"),
                        String("Error converting image data."));
    return localize(String("kivo.gui.CImageConversionError.Desc"), String("Error converting image data (%DETAILS%)."))
        .replace(String("%DETAILS%"), details);
}

} // namespace

CImageConversionError::CImageConversionError(const String& details) : CError(messageFor(details)) {}

} // namespace gui
} // namespace kivo
