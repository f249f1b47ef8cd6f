// A number node holding a signed 32-bit integer; the printer knows it, though the reader makes 64-bit nodes only.
#pragma once

#include "kivo/CVariant.h"

#include <cstdint>

namespace kivo {

class CVariantInt32 : public CVariant<int32_t> {
public:
    explicit CVariantInt32(int32_t value) : CVariant<int32_t>(value) {}

    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace kivo
