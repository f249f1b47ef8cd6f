/*
 * Supplies next through the inherited take; the false passed with the store selects forward order.
 */
#include "kivo/CConstArrayConstEnum.h"

namespace kivo {

CConstArray::CConstEnum::CConstEnum(Store* store) : TArrayEnum(store, false) {}

PC<IBase> CConstArray::CConstEnum::next() {
    return take();
}

} // namespace kivo
