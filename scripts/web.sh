#!/usr/bin/env bash
# The web edition.
#   scripts/web.sh build   installs what is missing (Debian packages; npm packages pinned in
#                          src/ui/web/package-lock.json), builds the game natively for its runtime
#                          tree, then the site into build-web/site/ (static files: any web host serves it)
#   scripts/web.sh serve   builds, then serves the site on http://127.0.0.1:8000/
#   scripts/web.sh test    builds, then plays the game in headless Chromium (tests/web/browser_test.mjs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
what="${1:-build}"

packages=(emscripten chromium libstb-dev timgm6mb-soundfont fonts-dejavu-core fonts-dejavu-extra fonttools)
native="${DRUVEN_NATIVE_BUILD:-$root/build}"
out="$root/build-web"
site="$out/site"
jobs="${WEB_JOBS:-4}"

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node and npm may come from elsewhere than Debian's packages; Debian's are taken where there are none.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # The npm packages, exactly as the lock file pins them, in the build folder.
  mkdir -p "$out/npm"
  if ! cmp -s src/ui/web/package-lock.json "$out/npm/package-lock.json" || [ ! -d "$out/npm/node_modules" ]; then
    cp src/ui/web/package.json src/ui/web/package-lock.json "$out/npm/"
    (cd "$out/npm" && npm ci --no-audit --no-fund --ignore-scripts)
  fi
}

build() {
  install_missing
  # The runtime tree and the design pictures are made by the native asset tools.
  if [ ! -f "$native/build.ninja" ]; then cmake --preset default; fi
  cmake --build "$native" -j "$jobs" --target runtime_tree druven_design
  export NODE_PATH=/usr/share/nodejs
  if [ ! -f "$out/wasm/build.ninja" ]; then
    emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DDRUVEN_NATIVE_BUILD="$native" -DDRUVEN_SITE_DIR="$site"
  fi
  cmake --build "$out/wasm" -j "$jobs"

  # The page, its faces (cut down to the letters the game writes where fonttools is at hand), the
  # synthesizer and the General MIDI soundfont.
  cp src/ui/web/page/index.html src/ui/web/page/druven.js src/ui/web/page/druven.css "$site/"
  cp "$native/icons/32/druven2002.png" "$site/icon.png"
  mkdir -p "$site/fonts" "$site/synth"
  local dejavu=/usr/share/fonts/truetype/dejavu
  for face in DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique DejaVuSansCondensed \
    DejaVuSansCondensed-Bold DejaVuSansCondensed-Oblique DejaVuSansCondensed-BoldOblique DejaVuSansMono DejaVuSansMono-Bold; do
    if [ "$site/fonts/$face.ttf" -nt "$dejavu/$face.ttf" ]; then continue; fi
    if command -v pyftsubset >/dev/null; then
      pyftsubset "$dejavu/$face.ttf" --output-file="$site/fonts/$face.ttf" \
        --unicodes="U+0020-007E,U+00A0-00FF,U+0400-045F,U+2010-2027,U+2030-203A,U+2116,U+2122,U+2190-2193,U+2212,U+222B,U+00B2" \
        --layout-features='*' --no-hinting --drop-tables+=FFTM
    else
      cp "$dejavu/$face.ttf" "$site/fonts/"
    fi
  done
  cp "$out/npm/node_modules/js-synthesizer/dist/js-synthesizer.min.js" "$site/synth/"
  cp "$out/npm/node_modules/js-synthesizer/externals/libfluidsynth-2.4.6.js" "$site/synth/libfluidsynth.js"
  cp "$out/npm/node_modules/js-synthesizer/LICENSE" "$site/synth/LICENSE.js-synthesizer.txt"
  cp "$out/npm/node_modules/js-synthesizer/externals/LICENSE.fluidsynth.txt" "$site/synth/"
  cp /usr/share/sounds/sf2/TimGM6mb.sf2 "$site/"
  echo "site: $site"
}

case "$what" in
  build) build ;;
  serve)
    build
    exec node tools/web/serve.mjs "$site" 8000
    ;;
  test)
    build
    exec node tests/web/browser_test.mjs "$site" "$out/npm/node_modules"
    ;;
  *) echo "usage: scripts/web.sh build|serve|test" >&2; exit 2 ;;
esac
