/*
 * Passes the message to CError under a fixed type title.
 */
#include "kivo/CJsonParserError.h"

namespace kivo {

CJsonParserError::CJsonParserError(const String& message) : CError(message, String("JSONParser Error")) {}

} // namespace kivo
