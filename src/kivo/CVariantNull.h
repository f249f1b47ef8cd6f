// The null node.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IVariant.h"

namespace kivo {

class CVariantNull : public CObject, public virtual IVariant {
public:
    CVariantNull() {}

    // "null".
    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace kivo
