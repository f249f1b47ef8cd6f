// Core exports: lifetime of the library's global services.
#include "kivo/kivo.h"

#include "kivo/CGlobalObjFactory.h"

extern "C" {

// Takes no lock: the host calls it when no other thread uses the library.
KIVO_API void KIVO_CALL KIVO_CleanupGlobalInstances(void) {
    try {
        kivo::CGlobalObjFactory::getFactory().cleanup();
    } catch (...) {
    }
}

} // extern "C"
