/*
 * Supplies the localized end-of-enumeration message and hands object and type on unchanged to the
 * invalid-state error.
 */
#include "kivo/CEndOfEnumError.h"

#include "kivo/IStringLocalizer.h"

namespace kivo {

CEndOfEnumError::CEndOfEnumError(const IBase* object, const std::type_info* objectType)
    : CInvalidObjectStateError(localize("kivo.CEndOfEnumError.desc", "end of enumeration already reached"),
                               object, objectType) {}

} // namespace kivo
