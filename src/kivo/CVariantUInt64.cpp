#include "kivo/CVariantUInt64.h"

#include "kivo/CInt64.h"

namespace kivo {

// The 64-bit decimal text of the printer, which takes the value as signed.
String CVariantUInt64::asString() const {
    return CInt64::toString(static_cast<int64_t>(m_value));
}

P<IVariant> CVariantUInt64::clone() const {
    return P<IVariant>(make<CVariantUInt64>(m_value));
}

} // namespace kivo
