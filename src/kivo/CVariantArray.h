// An array node: its elements in order, each held by one reference.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/IVariant.h"

#include <cstdint>

namespace kivo {

class CVariantArray : public CObject, public virtual IVariant {
public:
    CVariantArray();
    ~CVariantArray() override;

    CVariantArray(const CVariantArray&) = delete;
    CVariantArray& operator=(const CVariantArray&) = delete;

    // The elements' texts joined by ", ", without brackets.
    String asString() const override;
    P<IVariant> clone() const override;

    // Appends the node and takes a reference to it.
    void add(IVariant* node);
    // The element at the zero-based index.
    P<IVariant> get(int32_t index) const;
    int32_t getCount() const;

private:
    const P<IArray> m_elements;
};

} // namespace kivo
