/*
 * Adds a guarded addEnum and the element access to TMultiEnum, which keeps the parts.
 */
#include "kivo/CConstMultiEnum.h"

#include "kivo/CInvalidObjectStateError.h"
#include "kivo/IStringLocalizer.h"

namespace kivo {

CConstMultiEnum::CConstMultiEnum() = default;

void CConstMultiEnum::addEnum(IConstEnum* sub) {
    if (isLocked())
        throw CInvalidObjectStateError(
            localize("kivo.CConstMultiEnum.addLocked",
                     "No more sub enums can be added to a multi enum after one of its IConstEnum methods has been called."),
            this, nullptr);
    addPart(sub, "CConstMultiEnum::addEnum");
}

// Does no advancing between parts itself: currentPart is asked again on each call and picks the
// one to read.
PC<IBase> CConstMultiEnum::next() {
    return currentPart()->next();
}

} // namespace kivo
