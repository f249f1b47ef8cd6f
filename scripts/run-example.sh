#!/usr/bin/env bash
# Builds kivo and runs the example host program under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVO_BUILD_DIR:-$top/build}
bash "$top/scripts/build.sh"
KIVO_BUILD_DIR="$build" "$top/scripts/wine-run.sh" "$build/bin/kivo_example_host.exe" "$@"
