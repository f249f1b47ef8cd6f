// System-information exports: the display check and the monitor DPI.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ISystemInformation.h"

using namespace kivo;
using namespace kivo::capi;

extern "C" {

// Passes two display questions to the global ISystemInformation: whether a minimum size is
// available, and the DPI of one monitor.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ISYSTEMINFORMATION_CheckAvailableDisplaySize(int minimumWidth, int minimumHeight) {
    return guarded<KIVO_BOOL>(0, [&] {
        // The last three arguments are fixed, so a host chooses only the two minimums.
        return toBool(getGlobalInstance<ISystemInformation>()->CheckAvailableDisplaySize(
            minimumWidth, minimumHeight, String(), false, nullptr));
    });
}

// A failure gives 0, which a host must rule out before dividing by it.
KIVO_API int KIVO_CALL KIVO_ISYSTEMINFORMATION_GetMontiorDPI(int monitorIndex) {
    return guarded<int>(0, [&] { return static_cast<int>(getGlobalInstance<ISystemInformation>()->GetMontiorDPI(monitorIndex)); });
}

} // extern "C"
