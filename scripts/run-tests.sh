#!/usr/bin/env bash
# Builds kivo and runs every test under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVO_BUILD_DIR:-$top/build}
bash "$top/scripts/build.sh"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
