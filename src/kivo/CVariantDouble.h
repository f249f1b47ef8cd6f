// A number node holding an IEEE 754 double.
#pragma once

#include "kivo/CVariant.h"

#include <cstdint>

namespace kivo {

class CVariantDouble : public CVariant<double> {
public:
    explicit CVariantDouble(double value) : CVariant<double>(value) {}

    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace kivo
