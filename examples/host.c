/*
 * A host program as an application would write one: it loads kivo.dll
 * through its import library and talks to it only through the public header.
 */
#include <stdio.h>

#include "kivo/kivo.h"

int main(void) {
    printf("kivo example host\n");

    /* Services are created on first use; the host tears them down at the end. */
    KIVO_CleanupGlobalInstances();
    printf("global instances cleaned up\n");
    return 0;
}
