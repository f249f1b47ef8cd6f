#include "kivo/kivo.h"

#include <gtest/gtest.h>

TEST(CoreExports, CleanupTwiceInARowIsHarmless) {
    KIVO_CleanupGlobalInstances();
    KIVO_CleanupGlobalInstances();
}
