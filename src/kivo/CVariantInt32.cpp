/*
 * Writes a 32-bit node's text through CInt and clones it by value.
 */
#include "kivo/CVariantInt32.h"

#include "kivo/CInt.h"

namespace kivo {

String CVariantInt32::asString() const {
    return CInt::toString(m_value);
}

P<IVariant> CVariantInt32::clone() const {
    return P<IVariant>(make<CVariantInt32>(m_value));
}

} // namespace kivo
