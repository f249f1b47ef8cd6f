/*
 * Reports no elements at once, and raises CEndOfEnumError with itself as the object from both next
 * and nextMutable; reset has no position to rewind.
 */
#include "kivo/CEmptyEnum.h"

#include "kivo/CEndOfEnumError.h"

namespace kivo {

P<CEmptyEnum> CEmptyEnum::create() {
    return make<CEmptyEnum>();
}

bool CEmptyEnum::hasMore() {
    return false;
}

int32_t CEmptyEnum::getCount() {
    return 0;
}

PC<IBase> CEmptyEnum::next() {
    throw CEndOfEnumError(this, nullptr);
}

void CEmptyEnum::reset() {}

P<IBase> CEmptyEnum::nextMutable() {
    throw CEndOfEnumError(this, nullptr);
}

} // namespace kivo
