// String comparer exports: plain and natural orders for the host's sorting.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CAlphanumericStringComparer.h"
#include "kivo/CNumericBasedStringComparer.h"

using namespace kivo;
using namespace kivo::capi;

extern "C" {

// Kinds 0 and 1: plain order, case-sensitive and ignoring case; 2 and 3:
// natural order, likewise. Any other kind is no failure, just no comparer.
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_StringComparer_CreateComparer(int kind) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        switch (kind) {
        case 0:
        case 1:
            return toHandle(make<CAlphanumericStringComparer>(kind == 1));
        case 2:
        case 3:
            return toHandle(make<CNumericBasedStringComparer>(kind == 3));
        default:
            return nullptr;
        }
    });
}

KIVO_API int KIVO_CALL KIVO_StringComparer_Compare(KIVO_HANDLE comparer, const wchar_t* first,
                                                   const wchar_t* second) {
    return guarded<int>(0, [&] {
        P<IStringComparer> order = objectOf<IStringComparer>(comparer);
        if (!first || !second)
            return 0;
        return static_cast<int>(order->compare(String::fromWChar(first), String::fromWChar(second)));
    });
}

} // extern "C"
