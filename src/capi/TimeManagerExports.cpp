// Time exports: the clock on the library's scale (since 1900-01-01 UTC) and
// the place of 1970-01-01 on it, which a host subtracts for Unix time.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/ITimeManager.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

const KIVO_INT64 kUnixEpochSeconds = 2208988800LL;

} // namespace

extern "C" {

KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTime1970Micros(void) {
    return guarded<KIVO_INT64>(0, [] { return kUnixEpochSeconds * 1000000; });
}

KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTime1970Millis(void) {
    return guarded<KIVO_INT64>(0, [] { return kUnixEpochSeconds * 1000; });
}

KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTime1970Seconds(void) {
    return guarded<KIVO_INT64>(0, [] { return kUnixEpochSeconds; });
}

KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTimeMicros(void) {
    return guarded<KIVO_INT64>(0, [] { return getGlobalInstance<ITimeManager>()->getTimeMicros(); });
}

KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTimeMillis(void) {
    return guarded<KIVO_INT64>(0, [] { return getGlobalInstance<ITimeManager>()->getTimeMillis(); });
}

KIVO_API KIVO_INT64 KIVO_CALL KIVO_TimeManager_getTimeZoneDeltaMicros(void) {
    return guarded<KIVO_INT64>(0, [] { return getGlobalInstance<ITimeManager>()->getTimeZoneDeltaMicros(); });
}

} // extern "C"
