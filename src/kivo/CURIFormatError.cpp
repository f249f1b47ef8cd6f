/*
 * Builds the message for a URI whose text is malformed. The base gets no message and no URI, so
 * its placeholder text must be replaced in both branches.
 */
#include "kivo/CURIFormatError.h"

#include "kivo/IStringLocalizer.h"

namespace kivo {

CURIFormatError::CURIFormatError(const IURI* uri) : CURIError(String(nullptr), nullptr) {
    if (uri) {
        setMessage(localize(String("kivo.CURIFormatError.Desc"),
                            String("The URI ('%URI%') has an invalid format."))
                       .replace(String("%URI%"), uri->toString()));
        // Without this call getURI would return null, because the base constructor was given no
        // URI.
        keepCopyOf(uri);
    } else {
        setMessage(localize(String("kivo.CURIFormatError.GeneralDesc"),
                            String("The URI has an invalid format.")));
    }
}

} // namespace kivo
