/*
 * Gives a boolean node its text and a new node as its clone.
 */
#include "kivo/CVariantBoolean.h"

namespace kivo {

String CVariantBoolean::asString() const {
    return String(m_value ? "true" : "false");
}

P<IVariant> CVariantBoolean::clone() const {
    return P<IVariant>(make<CVariantBoolean>(m_value));
}

} // namespace kivo
