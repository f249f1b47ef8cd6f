// A string node. The String is shared, not copied: Strings never change.
#pragma once

#include "kivo/CVariant.h"

namespace kivo {

class CVariantString : public CVariant<String> {
public:
    explicit CVariantString(const String& value) : CVariant<String>(value) {}

    // The held text itself.
    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace kivo
