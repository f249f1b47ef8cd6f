#!/usr/bin/env bash
# Runs a Windows executable under 32-bit Wine with a prefix kept inside the
# build folder, isolated from the user's home. Used as the cross-compiling
# emulator of ctest, and by the example and benchmark commands.
set -euo pipefail

build_dir=${KIVO_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

export WINEPREFIX="$build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export XDG_CONFIG_HOME="$build_dir/wine-xdg/config"
export XDG_DATA_HOME="$build_dir/wine-xdg/data"
export XDG_CACHE_HOME="$build_dir/wine-xdg/cache"
# A fixed locale keeps code-page behaviour the same on every machine.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

ensure_prefix() {
  [ -f "$WINEPREFIX/.kivo-ready" ] && return 0
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  # Headless Wine refuses every window but message-only ones without the null driver.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  # A test that crashes on purpose must exit, not wait in winedbg.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f >/dev/null 2>&1
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
  wineserver -w || true
  # The user folders point into $HOME; make them real folders of the prefix.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
  done
  touch "$WINEPREFIX/.kivo-ready"
}

if [ ! -f "$WINEPREFIX/.kivo-ready" ]; then
  exec 9>"$build_dir/wineprefix.lock"
  flock -o 9
  ensure_prefix
  flock -u 9
  exec 9>&-
fi

# A wineserver started by the test would inherit ctest's pipes; start it detached.
setsid wineserver -p60 </dev/null >/dev/null 2>&1 || true

exec wine "$@"
