/*
 * Writes a double node's text through CDouble and clones it into a new node.
 */
#include "kivo/CVariantDouble.h"

#include "kivo/CDouble.h"

namespace kivo {

String CVariantDouble::asString() const {
    return CDouble::toString(m_value);
}

P<IVariant> CVariantDouble::clone() const {
    return P<IVariant>(make<CVariantDouble>(m_value));
}

} // namespace kivo
