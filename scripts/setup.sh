#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the game needs that are missing, then configures and builds it.
# Usage: scripts/setup.sh [preset]   (default preset: default)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libfluidsynth-dev libpulse-dev libstb-dev libfontconfig-dev
  timgm6mb-soundfont fonts-dejavu-core pulseaudio
  libgtest-dev
  clang-14 libclang-rt-14-dev
  emscripten nodejs chromium fonts-dejavu-extra fonttools
  desktop-file-utils appstream dpkg-dev groff-base debhelper lintian file
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with a node from elsewhere; Debian's is taken where there is none.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset"
cmake --build --preset "$preset"
