// A number node holding an unsigned 64-bit integer; the printer and the JSON store know it, though the reader never makes one.
#pragma once

#include "kivo/CVariant.h"

#include <cstdint>

namespace kivo {

class CVariantUInt64 : public CVariant<uint64_t> {
public:
    explicit CVariantUInt64(uint64_t value) : CVariant<uint64_t>(value) {}

    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace kivo
