/*
 * Puts the object's description into the read-only message after localizing it, so a translation
 * may place %DESC% anywhere in its sentence.
 */
#include "kivo/CReadOnlyError.h"

#include "kivo/IStringLocalizer.h"

namespace kivo {

CReadOnlyError::CReadOnlyError(const String& objectDescription)
    : CError(localize(String("kivo.readOnlyErrorObjectDesc"),
                      String("The object (%DESC%) is read-only and cannot be changed."))
                 .replace(String("%DESC%"), objectDescription),
             String("Error")) {}

} // namespace kivo
