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
# mapi32=n: only a MAPI32.DLL beside the program loads (the tests' recording
# one), never Wine's own, whose MAPISendMail opens a browser.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mapi32=n"
export XDG_CONFIG_HOME="$build_dir/wine-xdg/config"
export XDG_DATA_HOME="$build_dir/wine-xdg/data"
export XDG_CACHE_HOME="$build_dir/wine-xdg/cache"
# A fixed locale keeps code-page behaviour the same on every machine.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# ALSA's null device as the default sound card (alsa-lib reads
# $XDG_CONFIG_HOME/alsa/asoundrc): Wine's ALSA driver then shows devices
# whose streams open and call back, without any sound hardware.
asoundrc="$XDG_CONFIG_HOME/alsa/asoundrc"
asound_null='pcm.!default { type null }'
if [ "$(cat "$asoundrc" 2>/dev/null)" != "$asound_null" ]; then
  mkdir -p "${asoundrc%/*}"
  printf '%s\n' "$asound_null" >"$asoundrc.$$"
  mv -f "$asoundrc.$$" "$asoundrc"
fi

marker="$WINEPREFIX/.kivo-ready"

ensure_prefix() {
  [ "$(cat "$marker" 2>/dev/null)" = "$prefix_id" ] && return 0
  # Made by another Wine or with other settings: start again from nothing.
  if [ -e "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  # Headless Wine refuses every window but message-only ones without the null driver.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  # Sound through ALSA, whose default is the null device set above.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
  # A test that crashes on purpose must exit, not wait in winedbg.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f >/dev/null 2>&1
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
  wineserver -w || true
  # The user folders point into $HOME; make them real folders of the prefix.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
  done
  echo "$prefix_id" >"$marker"
}

# The prefix is good for one Wine version and one set of settings: those this
# script gives it, so the settings are read off ensure_prefix itself.
prefix_id="$(wine --version 2>/dev/null) settings $(declare -f ensure_prefix | sha1sum | cut -c1-16)"

close_inherited_fds() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
  done
  return 0
}

if [ "${1:-}" = "--make-prefix" ]; then
  # The wineservers started here must hold none of the caller's pipes.
  close_inherited_fds
  ensure_prefix </dev/null >/dev/null 2>&1
  exit 0
fi
if [ "$(cat "$marker" 2>/dev/null)" != "$prefix_id" ]; then
  # -o: the wineserver that wineboot starts must not inherit the lock.
  flock -o "$build_dir/wineprefix.lock" "$0" --make-prefix
fi

# A wineserver started by the test would inherit ctest's pipes; start it detached.
# It must not inherit any descriptor of ours either (ctest waits for its pipes).
# The first Wine process of a session also starts Wine's own services, which
# live as long as the server: start them here too, detached, so that they
# hold none of the test's pipes.
(
  close_inherited_fds
  if setsid wineserver -p60; then
    setsid wine cmd /c exit
  fi
) </dev/null >/dev/null 2>&1 || true

# Wine starts its desktop process (explorer.exe /desktop) from the first
# program that needs it, with that program's descriptors; the desktop then
# lives while any Wine program runs, and a ctest pipe it holds keeps that
# test waiting until its time-out. So the program writes to files instead.
out=$(mktemp "$build_dir/wine-run.XXXXXX.out")
err=$(mktemp "$build_dir/wine-run.XXXXXX.err")
trap 'rm -f "$out" "$err"' EXIT
rc=0
wine "$@" >"$out" 2>"$err" || rc=$?
cat "$out"
cat "$err" >&2
exit "$rc"
