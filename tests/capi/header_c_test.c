/* Compiled as C: the public header must be usable from plain C hosts. */
#include "kivo/kivo.h"

int main(void) {
    wchar_t* message;
    KIVO_BOOL valid = KIVO_ImageObject_IsValid(NULL);
    KIVO_BOOL more = KIVO_EnumHasMore(NULL);
    message = KIVO_GetLastErrorMessage();
    KIVO_freeWideString(message);
    KIVO_freeWideString(KIVO_GetLastErrorType());
    KIVO_IBase_Release(NULL);
    (void)KIVO_getString(NULL);
    (void)KIVO_AllocationTracker_Init(NULL, NULL, 0);
    KIVO_CleanupGlobalInstances();
    return valid || more;
}
