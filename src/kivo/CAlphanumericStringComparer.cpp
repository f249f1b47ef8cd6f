/*
 * Picks compare or compareIgnoreCase by the flag given at construction.
 */
#include "kivo/CAlphanumericStringComparer.h"

namespace kivo {

int32_t CAlphanumericStringComparer::compare(String a, String b) const {
    return m_ignoreCase ? a->compareIgnoreCase(*b) : a->compare(*b);
}

} // namespace kivo
