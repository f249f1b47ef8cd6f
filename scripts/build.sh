#!/usr/bin/env bash
# Installs the build dependencies (once), configures and builds kivo in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVO_BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"
