#!/usr/bin/env bash
# Installs the build dependencies (once), configures and builds kivo in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVO_BUILD_DIR:-$top/build}

# Two runs in one checkout take turns: the second waits for the first build.
# (-o: nothing the build starts keeps the lock.)
if [ -z "${KIVO_BUILD_LOCK_HELD:-}" ]; then
  mkdir -p "$build"
  KIVO_BUILD_LOCK_HELD=1 exec flock -o "$build/.build.lock" bash "$0" "$@"
fi

bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-i686.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"
