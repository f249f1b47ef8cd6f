/*
 * Hands out the elements from take() as const pointers.
 */
#include "kivo/CArrayConstEnum.h"

namespace kivo {

CArray::CConstEnum::CConstEnum(Store* store, bool backwards) : TArrayEnum(store, backwards) {}

PC<IBase> CArray::CConstEnum::next() {
    return take();
}

} // namespace kivo
