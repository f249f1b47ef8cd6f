/* Compiled as C: the public header must be usable from plain C hosts. */
#include "kivo/kivo.h"

int main(void) {
    KIVO_CleanupGlobalInstances();
    return 0;
}
