// Core exports: releasing handles and texts, the calling thread's last error,
// the handle check, enumerations and the lifetime of the global services.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLastErrorStorage.h"
#include "kivo/CStringInstanceWrapper.h"
#include "kivo/IConstEnum.h"
#include "kivo/WideString.h"

using namespace kivo;
using namespace kivo::capi;

extern "C" {

// Not guarded: the last error stays as it is.
KIVO_API void KIVO_CALL KIVO_IBase_Release(KIVO_HANDLE handle) {
    if (!handle)
        return;
    try {
        wrapperOf(handle)->destroy();
    } catch (...) {
    }
}

// Not guarded. An object handle holds no text: null.
KIVO_API const wchar_t* KIVO_CALL KIVO_getString(KIVO_HANDLE handle) {
    if (!handle)
        return nullptr;
    CStringInstanceWrapper* wrapper = dynamic_cast<CStringInstanceWrapper*>(wrapperOf(handle));
    return wrapper ? wrapper->getText() : nullptr;
}

KIVO_API void KIVO_CALL KIVO_freeWideString(wchar_t* text) {
    freeWideString(text);
}

// Neither clears the last error.
KIVO_API wchar_t* KIVO_CALL KIVO_GetLastErrorMessage(void) {
    try {
        CLastErrorStorage* error = getLastError();
        return error ? toText(error->getMessage()) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

KIVO_API wchar_t* KIVO_CALL KIVO_GetLastErrorType(void) {
    try {
        CLastErrorStorage* error = getLastError();
        return error ? toText(error->getType()) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_EnumHasMore(KIVO_HANDLE enumeration) {
    return guarded<KIVO_BOOL>(0, [&] {
        return toBool(objectOf<IConstEnum>(enumeration)->hasMore());
    });
}

// Takes no lock: the host calls it when no other thread uses the library.
KIVO_API void KIVO_CALL KIVO_CleanupGlobalInstances(void) {
    try {
        CGlobalObjFactory::getFactory().cleanup();
    } catch (...) {
    }
}

// The handle check of every guarded export; guarded itself, so it clears the
// last error.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ImageObject_IsValid(KIVO_HANDLE object) {
    return guarded<KIVO_BOOL>(0, [&] { return toBool(isValidObjectHandle(object)); });
}

} // extern "C"
