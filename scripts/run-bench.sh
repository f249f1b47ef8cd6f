#!/usr/bin/env bash
# Builds kivo and runs the benchmarks under Wine; each figure is printed
# beside its baseline, measured in the same run, as a ratio.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIVO_BUILD_DIR:-$top/build}
bash "$top/scripts/build.sh"
KIVO_BUILD_DIR="$build" "$top/scripts/wine-run.sh" "$build/bin/kivo_bench.exe" "$@"
