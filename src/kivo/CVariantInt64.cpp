/*
 * Writes a 64-bit node's text through CInt64 and clones it into a new node.
 */
#include "kivo/CVariantInt64.h"

#include "kivo/CInt64.h"

namespace kivo {

String CVariantInt64::asString() const {
    return CInt64::toString(m_value);
}

P<IVariant> CVariantInt64::clone() const {
    return P<IVariant>(make<CVariantInt64>(m_value));
}

} // namespace kivo
