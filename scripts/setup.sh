#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the game needs that are missing, then configures and builds it.
# Usage: scripts/setup.sh [preset]   (default preset: default)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

packages=(
  g++ cmake ninja-build pkg-config gettext
  qt6-base-dev qt6-svg-dev libfluidsynth-dev libpulse-dev libstb-dev libfontconfig-dev
  timgm6mb-soundfont fonts-dejavu-core pulseaudio
  libgtest-dev
  clang-14 libclang-rt-14-dev
  emscripten nodejs chromium fonts-dejavu-extra fonttools
  desktop-file-utils appstream dpkg-dev groff-base debhelper lintian file
)
source scripts/packages.sh
install_packages "${packages[@]}"

cmake --preset "$preset"
cmake --build --preset "$preset"
