/*
 * Uses a localized default text for a null message; a caller's own text passes through
 * untranslated.
 */
#include "kivo/CNoSuchObjectError.h"

#include "kivo/IStringLocalizer.h"

namespace kivo {

CNoSuchObjectError::CNoSuchObjectError(const String& message)
    : CError(message->isNull() ? localize(String("kivo.CNoSuchObjectError.desc"), String("No such object."))
                               : message) {}

} // namespace kivo
