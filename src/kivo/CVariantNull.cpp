/*
 * Gives the null node its fixed text and a fresh copy.
 */
#include "kivo/CVariantNull.h"

namespace kivo {

String CVariantNull::asString() const {
    return String("null");
}

P<IVariant> CVariantNull::clone() const {
    return P<IVariant>(make<CVariantNull>());
}

} // namespace kivo
