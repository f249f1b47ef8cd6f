/*
 * Builds the message for a URI that a service does not handle. The base starts without message or
 * URI, so each branch must set the text.
 */
#include "kivo/CURITypeNotSupportedError.h"

#include "kivo/IStringLocalizer.h"

namespace kivo {

CURITypeNotSupportedError::CURITypeNotSupportedError(const IURI* uri)
    : CURIError(String(nullptr), nullptr) {
    if (uri) {
        setMessage(localize(String("kivo.CURITypeNotSupportedError.Desc"),
                            String("This type of URI ('%URI%') is not supported."))
                       .replace(String("%URI%"), uri->toString()));
        // The message holds just the URI's text; this call is what makes getURI return a copy.
        keepCopyOf(uri);
    } else {
        setMessage(localize(String("kivo.CURITypeNotSupportedError.GeneralDesc"),
                            String("This type URI is not supported.")));
    }
}

} // namespace kivo
