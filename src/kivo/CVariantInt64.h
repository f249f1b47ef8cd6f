// A number node holding a signed 64-bit integer.
#pragma once

#include "kivo/CVariant.h"

#include <cstdint>

namespace kivo {

class CVariantInt64 : public CVariant<int64_t> {
public:
    explicit CVariantInt64(int64_t value) : CVariant<int64_t>(value) {}

    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace kivo
