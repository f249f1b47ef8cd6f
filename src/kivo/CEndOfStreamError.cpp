/*
 * Chooses the message by whether uri is null, so the %URI% placeholder appears only with a URI.
 */
#include "kivo/CEndOfStreamError.h"

namespace kivo {

CEndOfStreamError::CEndOfStreamError(const IURI* uri)
    : CStreamError(uri ? String("Unexpected end of data stream (uri: '%URI%').")
                       : String("Unexpected end of data stream."),
                   uri) {}

} // namespace kivo
