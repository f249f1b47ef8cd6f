#!/usr/bin/env bash
# Installs everything the build needs on Debian 12 (amd64): the MinGW-w64 i686
# cross compiler, 32-bit Wine, GoogleTest sources, Unicode data and access to
# Debian source packages. Idempotent: where everything is present it only
# checks, and needs neither root nor sudo.
set -euo pipefail

packages=(cmake ninja-build googletest patch xz-utils
          g++-mingw-w64-i686-posix mingw-w64-i686-dev
          wine wine32:i386 fonts-wine unicode-data python3)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_i386=0
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

# Source packages (tinyxml, portaudio19) need deb-src entries.
src_list=/etc/apt/sources.list.d/debian.sources
need_src=none
if [ -f "$src_list" ] && grep -q '^Types: deb$' "$src_list"; then
  need_src=deb822
elif [ ! -f "$src_list" ] && ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  need_src=list
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ] && [ $need_src = none ]; then
  echo "setup: all build dependencies present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: missing, and neither root nor sudo is available to install it:" >&2
    [ $need_i386 -eq 1 ] && echo "  the i386 architecture       (as root: dpkg --add-architecture i386)" >&2
    [ $need_src = deb822 ] && echo "  deb-src entries             (as root: sed -i 's/^Types: deb\$/Types: deb deb-src/' $src_list)" >&2
    [ $need_src = list ] && echo "  deb-src entries             (as root: echo 'deb-src http://deb.debian.org/debian bookworm main' > /etc/apt/sources.list.d/kivo-src.list)" >&2
    [ ${#missing[@]} -gt 0 ] && echo "  packages: ${missing[*]}" >&2
    echo "then, as root: apt-get update && apt-get install --no-install-recommends ${missing[*]:-}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

[ $need_i386 -eq 1 ] && "${sudo_cmd[@]}" dpkg --add-architecture i386
case $need_src in
  deb822) "${sudo_cmd[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' "$src_list" ;;
  list) echo "deb-src http://deb.debian.org/debian bookworm main" |
          "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/kivo-src.list >/dev/null ;;
esac
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
echo "setup: all build dependencies present"
