/*
 * Hands out elements from the current sub-enumeration and refuses new ones once locked. Both read
 * methods go through nextMutable, so constant and mutable reads advance the same sequence and can
 * be mixed.
 */
#include "kivo/CMultiEnum.h"

#include "kivo/CInvalidObjectStateError.h"
#include "kivo/IStringLocalizer.h"

namespace kivo {

CMultiEnum::CMultiEnum() = default;

void CMultiEnum::addEnum(IEnum* sub) {
    if (isLocked())
        throw CInvalidObjectStateError(
            localize("kivo.CMultiEnum.addLocked",
                     "No more sub enums can be added to a multi enum after one of its IEnum methods has been called."),
            this, nullptr);
    addPart(sub, "CMultiEnum::addEnum");
}

PC<IBase> CMultiEnum::next() {
    return nextMutable();
}

P<IBase> CMultiEnum::nextMutable() {
    return currentPart()->nextMutable();
}

} // namespace kivo
