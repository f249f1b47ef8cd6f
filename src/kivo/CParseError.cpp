/*
 * Passes the message to the base error under a fixed title.
 */
#include "kivo/CParseError.h"

namespace kivo {

CParseError::CParseError(const String& message) : CError(message, String("Parse error")) {}

} // namespace kivo
