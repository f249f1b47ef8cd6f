/*
 * Passes message and URI, which may be null, on to CURIError.
 */
#include "kivo/CStreamError.h"

namespace kivo {

CStreamError::CStreamError(const String& message, const IURI* uri) : CURIError(message, uri) {}

} // namespace kivo
