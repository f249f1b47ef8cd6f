/* Compiled as C: the public header must be usable from plain C hosts. */
#include "kivo/kivo.h"

/* Calls the exports from C, several of them with null, and folds what they return into the exit
   code, where 0 means success. */
int main(void) {
    wchar_t* message;
    KIVO_HANDLE comparer;
    int order;
    KIVO_HANDLE block = KIVO_MemoryBlock_create1("ab", 2);
    int size = KIVO_MemoryBlock_getSize(block);
    KIVO_BOOL valid = KIVO_ImageObject_IsValid(NULL);
    KIVO_BOOL more = KIVO_EnumHasMore(NULL);
    message = KIVO_GetLastErrorMessage();
    KIVO_freeWideString(message);
    KIVO_freeWideString(KIVO_GetLastErrorType());
    KIVO_freeWideString(KIVO_GetScheme(NULL));
    KIVO_IBase_Release(NULL);
    KIVO_IBase_Release(block);
    (void)KIVO_getString(NULL);
    (void)KIVO_AllocationTracker_Init(NULL, NULL, 0);
    comparer = KIVO_StringComparer_CreateComparer(2);
    /* Digits have to compare as numbers here: by character code "file9" would follow "file10",
       because '9' is above '1', and order would not be negative. */
    order = KIVO_StringComparer_Compare(comparer, L"file9", L"file10");
    KIVO_IBase_Release(comparer);
    KIVO_CleanupGlobalInstances();
    return valid || more || order >= 0 || size != 2;
}
