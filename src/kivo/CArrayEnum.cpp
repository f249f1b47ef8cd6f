/*
 * Serves next and nextMutable from the same take(), differing only in constness.
 */
#include "kivo/CArrayEnum.h"

namespace kivo {

CArray::CEnum::CEnum(Store* store, bool backwards) : TArrayEnum(store, backwards) {}

PC<IBase> CArray::CEnum::next() {
    return take();
}

P<IBase> CArray::CEnum::nextMutable() {
    return take();
}

} // namespace kivo
