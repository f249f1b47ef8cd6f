/*
 * Keeps variant nodes in a counted array and builds their joined text and deep copy element by
 * element.
 */
#include "kivo/CVariantArray.h"

#include "kivo/CArray.h"
#include "kivo/Cast.h"

namespace kivo {

CVariantArray::CVariantArray() : m_elements(createArray()) {}

CVariantArray::~CVariantArray() {}

String CVariantArray::asString() const {
    String text;
    for (int32_t i = 0; i < getCount(); ++i) {
        if (i > 0)
            text += ", ";
        // A null element adds no text but keeps its separator: true, null, false gives "true, ,
        // false".
        if (P<IVariant> element = get(i))
            text += element->asString();
    }
    return text;
}

P<IVariant> CVariantArray::clone() const {
    P<CVariantArray> copy = make<CVariantArray>();
    for (int32_t i = 0; i < getCount(); ++i) {
        P<IVariant> element = get(i);
        // Null elements are passed on as null, so the others keep their index.
        copy->add(element ? element->clone().get() : nullptr);
    }
    return P<IVariant>(copy);
}

void CVariantArray::add(IVariant* node) {
    m_elements->add(node);
}

P<IVariant> CVariantArray::get(int32_t index) const {
    return P<IVariant>(cast<IVariant>(m_elements->get(index)));
}

int32_t CVariantArray::getCount() const {
    return m_elements->getCount();
}

} // namespace kivo
