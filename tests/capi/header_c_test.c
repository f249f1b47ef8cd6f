/* Compiled as C: the public header must be usable from plain C hosts. */
#include "kivo/kivo.h"

int main(void) {
    wchar_t* message;
    KIVO_HANDLE block = KIVO_MemoryBlock_create1("ab", 2);
    int size = KIVO_MemoryBlock_getSize(block);
    KIVO_BOOL valid = KIVO_ImageObject_IsValid(NULL);
    KIVO_BOOL more = KIVO_EnumHasMore(NULL);
    message = KIVO_GetLastErrorMessage();
    KIVO_freeWideString(message);
    KIVO_freeWideString(KIVO_GetLastErrorType());
    KIVO_IBase_Release(NULL);
    KIVO_IBase_Release(block);
    (void)KIVO_getString(NULL);
    KIVO_CleanupGlobalInstances();
    return valid || more || size != 2;
}
