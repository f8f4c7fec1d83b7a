#!/usr/bin/env bash
# The web edition: installs the Debian packages it needs that are missing, builds the runtime tree
# in the native build (build/: its asset tools need Qt), then the Emscripten build in build-web/.
# Usage: scripts/web.sh [build]
#   build (the default)   build-web/druven-replay.js, the scenario runner under node:
#                         node --no-experimental-fetch build-web/druven-replay.js SCENARIO.scn
set -euo pipefail
cd "$(dirname "$0")/.."

native=build
web=build-web
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

# Debian's emscripten finds its own JavaScript modules there.
export NODE_PATH=/usr/share/nodejs

install_missing() {
  local packages=(emscripten nodejs libstb-dev cmake ninja-build) missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# The pictures, cards, music and data files, and the design pictures' source, as the game's own
# build makes them.
build_runtime_tree() {
  cmake --preset default >/dev/null
  cmake --build --preset default --target runtime_tree
}

# Everything of build-web: the runner (and whatever cmake/web.cmake adds to it).
build_web() {
  # The type sizes are probed by running test programs, which needs node.
  emcmake cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DDRUVEN_NATIVE_BUILD="$PWD/$native" >/dev/null
  cmake --build "$web" -j "$jobs"
}

command="${1:-build}"
case "$command" in
  build)
    install_missing
    build_runtime_tree
    build_web
    ;;
  *)
    echo "usage: scripts/web.sh [build]" >&2
    exit 2
    ;;
esac
