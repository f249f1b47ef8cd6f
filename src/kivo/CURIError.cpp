/*
 * Fills %URI% in an error message with the URI's text and keeps a clone of the URI for getURI.
 */
#include "kivo/CURIError.h"

namespace kivo {

CURIError::CURIError(const String& message, const IURI* uri)
    : CError(String(nullptr), String(nullptr)) {
    // A null message returns before keepCopyOf, so uri is not kept either.
    if (message->isNull())
        return;
    if (uri) {
        setMessage(message.replace(String("%URI%"), uri->toString()));
        keepCopyOf(uri);
    } else {
        setMessage(message.replace(String("%URI%"), String("<uri unknown>")));
    }
}

P<IURI> CURIError::getURI() const {
    return m_uri;
}

void CURIError::keepCopyOf(const IURI* uri) {
    m_uri = uri ? uri->clone() : P<IURI>();
}

} // namespace kivo
