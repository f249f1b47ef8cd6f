/*
 * A host program as an application would write one: it loads kivo.dll
 * through its import library and talks to it only through the public header.
 */
#include <stdio.h>
#include <string.h>

#include "kivo/kivo.h"

/* Prints and frees the calling thread's last failure, if it has one. */
static void printLastError(const char* what) {
    wchar_t* message = KIVO_GetLastErrorMessage();
    wchar_t* type = KIVO_GetLastErrorType();
    if (message)
        printf("%s failed: [%ls] %ls\n", what, type ? type : L"?", message);
    else
        printf("%s: no error\n", what);
    KIVO_freeWideString(message);
    KIVO_freeWideString(type);
}

int main(void) {
    printf("kivo example host\n");

    /* Objects: a memory block holding a copy of the host's bytes. */
    const char text[] = "hello from the host";
    KIVO_HANDLE block = KIVO_MemoryBlock_create1(text, (int)sizeof text);
    printf("memory block valid: %d, size: %d\n", KIVO_ImageObject_IsValid(block),
           KIVO_MemoryBlock_getSize(block));

    char copy[sizeof text];
    memset(copy, 0, sizeof copy);
    if (KIVO_MemoryBlock_getData(block, copy))
        printf("copied back: \"%s\"\n", copy);

    /* Failures: each call leaves the thread's last error, never an exception. */
    KIVO_MemoryBlock_getData(block, NULL);
    printLastError("copying into a NULL buffer");
    KIVO_MemoryBlock_getSize(NULL);
    printLastError("size of a NULL handle");

    KIVO_IBase_Release(block);

    /* Services are created on first use; the host tears them down at the end. */
    KIVO_CleanupGlobalInstances();
    printf("global instances cleaned up\n");
    return 0;
}
