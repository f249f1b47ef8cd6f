// A boolean node: true or false.
#pragma once

#include "kivo/CVariant.h"

#include <cstdint>

namespace kivo {

class CVariantBoolean : public CVariant<bool> {
public:
    explicit CVariantBoolean(bool value) : CVariant<bool>(value) {}

    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace kivo
