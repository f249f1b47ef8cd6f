/*
 * Hands out a string node's text and clones it around the same value.
 */
#include "kivo/CVariantString.h"

namespace kivo {

String CVariantString::asString() const {
    return m_value;
}

P<IVariant> CVariantString::clone() const {
    return P<IVariant>(make<CVariantString>(m_value));
}

} // namespace kivo
