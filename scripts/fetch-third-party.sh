#!/usr/bin/env bash
# Fetches the Debian source packages of TinyXML and PortAudio into DEST and
# unpacks them with the patches the build needs. Nothing third-party is
# committed; a second run with everything in place does nothing.
set -euo pipefail

dest=${1:?usage: fetch-third-party.sh DEST}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dest/downloads"
dest=$(cd "$dest" && pwd)

fetch() {
  local pkg=$1 pattern=$2
  if ! ls "$dest/downloads"/$pattern >/dev/null 2>&1; then
    (cd "$dest/downloads" && apt-get source --download-only "$pkg" >/dev/null 2>&1) || {
      echo "fetch-third-party: cannot download the source package $pkg (run scripts/setup.sh)" >&2
      exit 1
    }
  fi
}

if [ ! -f "$dest/tinyxml/.ready" ]; then
  fetch tinyxml 'tinyxml_2.6.2*.orig.tar.gz'
  rm -rf "$dest/tinyxml" "$dest/tinyxml-debian"
  tar -xzf "$dest"/downloads/tinyxml_2.6.2*.orig.tar.gz -C "$dest"
  mkdir -p "$dest/tinyxml-debian"
  tar -xJf "$dest"/downloads/tinyxml_2.6.2*.debian.tar.xz -C "$dest/tinyxml-debian"
  # Entity encoding and the two CVE fixes; the build keeps TinyXML's own string class.
  for p in entity-encoding.patch CVE-2021-42260.patch CVE-2023-34194.patch; do
    patch -d "$dest/tinyxml" -p1 -s < "$dest/tinyxml-debian/debian/patches/$p"
  done
  touch "$dest/tinyxml/.ready"
fi

# Unpacked again whenever our own patches change.
pa_stamp=$(cat "$here"/../third_party/patches/portaudio-*.patch 2>/dev/null | sha256sum | cut -d' ' -f1)
if [ "$(cat "$dest/portaudio/.ready" 2>/dev/null)" != "$pa_stamp" ]; then
  fetch portaudio19 'portaudio19_19.6.0*.orig.tar.gz'
  rm -rf "$dest/portaudio"
  tar -xzf "$dest"/downloads/portaudio19_19.6.0*.orig.tar.gz -C "$dest"
  for p in "$here"/../third_party/patches/portaudio-*.patch; do
    [ -f "$p" ] && patch -d "$dest/portaudio" -p1 -s < "$p"
  done
  echo "$pa_stamp" > "$dest/portaudio/.ready"
fi
