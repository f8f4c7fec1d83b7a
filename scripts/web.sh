#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web edition: installs what it needs that is missing (Debian packages; the npm packages pinned
# in src/ui/web/package-lock.json), builds the runtime tree in the native build (build/: its asset
# tools need Qt), then the Emscripten build in build-web/.
# Usage: scripts/web.sh [build|serve|test]
#   build (the default)   build-web/druven-replay.js, the scenario runner under node
#                         (node --no-experimental-fetch build-web/druven-replay.js SCENARIO.scn),
#                         and the site in build-web/site/: static files that any web host can serve
#   serve                 builds, then serves the site on http://127.0.0.1:8000/
#   test                  builds, then plays the game in headless Chromium (tests/web/browser_test.mjs)
#   site                  the Emscripten build and the site only, on the runtime tree of an already
#                         built native build (DRUVEN_NATIVE_BUILD, default build/): what ctest runs
set -euo pipefail
cd "$(dirname "$0")/.."

native="${DRUVEN_NATIVE_BUILD:-build}"
web=build-web
site="$web/site"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

source scripts/packages.sh

# Debian's emscripten finds its own JavaScript modules there.
export NODE_PATH=/usr/share/nodejs

install_missing() {
  install_packages emscripten nodejs libstb-dev cmake ninja-build chromium timgm6mb-soundfont fonts-dejavu-core \
    fonts-dejavu-extra fonttools
  # The npm packages exactly as the lock file pins them, in the build folder; no install scripts run.
  mkdir -p "$web/npm"
  if ! cmp -s src/ui/web/package-lock.json "$web/npm/package-lock.json" || [ ! -d "$web/npm/node_modules" ]; then
    cp src/ui/web/package.json src/ui/web/package-lock.json "$web/npm/"
    (cd "$web/npm" && npm ci --no-audit --no-fund --ignore-scripts)
  fi
}

# The pictures, cards, music and data files, and the design pictures' source, as the game's own
# build makes them.
build_runtime_tree() {
  cmake --preset default >/dev/null
  cmake --build --preset default --target runtime_tree
}

# Everything of build-web: the runner and the page's program (and whatever cmake/web.cmake adds).
build_web() {
  # The type sizes are probed by running test programs, which needs node.
  emcmake cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DDRUVEN_NATIVE_BUILD="$(cd "$native" && pwd)" >/dev/null
  cmake --build "$web" -j "$jobs"
}

# The page beside its program: its faces (cut down to the letters the game writes), the
# synthesizer behind the music with its licences, and the General MIDI soundfont.
build_site() {
  cp src/ui/web/page/index.html src/ui/web/page/druven.js src/ui/web/page/druven.css "$site/"
  cp "$native/icons/32/druven2002.png" "$site/icon.png"
  mkdir -p "$site/fonts" "$site/synth"
  local dejavu=/usr/share/fonts/truetype/dejavu face
  rm -f "$site"/fonts/DejaVuSansCondensed*.ttf
  for face in DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique DejaVuSansMono DejaVuSansMono-Bold; do
    # Cut again when the face or the letters (this script) change.
    [ "$site/fonts/$face.ttf" -nt "$dejavu/$face.ttf" ] && [ "$site/fonts/$face.ttf" -nt "$0" ] && continue
    pyftsubset "$dejavu/$face.ttf" --output-file="$site/fonts/$face.ttf" --layout-features='*' --no-hinting \
      --drop-tables+=FFTM \
      --unicodes="U+0020-007E,U+00A0-00FF,U+0400-045F,U+0490-0491,U+20AC,U+2010-2027,U+2030-203A,U+2116,U+2122,U+2190-2193,U+2212,U+222B"
  done
  local synth="$web/npm/node_modules/js-synthesizer"
  cp "$synth/dist/js-synthesizer.min.js" "$site/synth/"
  cp "$synth/externals/libfluidsynth-2.4.6.js" "$site/synth/libfluidsynth.js"
  cp "$synth/LICENSE" "$site/synth/LICENSE.js-synthesizer.txt"
  cp "$synth/externals/LICENSE.fluidsynth.txt" "$site/synth/"
  cp /usr/share/sounds/sf2/TimGM6mb.sf2 "$site/"
}

build() {
  install_missing
  build_runtime_tree
  build_web
  build_site
}

command="${1:-build}"
case "$command" in
  build) build ;;
  site)
    install_missing
    build_web
    build_site
    ;;
  serve)
    build
    exec node tools/web/serve.mjs "$site" 8000
    ;;
  test)
    build
    exec node tests/web/browser_test.mjs "$site" "$web/npm/node_modules"
    ;;
  *)
    echo "usage: scripts/web.sh [build|serve|test|site]" >&2
    exit 2
    ;;
esac
