#!/usr/bin/env bash
# The installed game and its Debian package: the install layout under a prefix, the desktop entry
# and the AppStream metadata pass their validators, and the game unpacked from the .deb starts on
# the offscreen platform and paints its main menu.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- cmake --install under a prefix ----
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"
for f in bin/druven2002 share/druven2002/pict/pictc.jpg share/druven2002/cards/52.jpg \
         share/druven2002/music/mus1.mid share/druven2002/data/data1.dat share/druven2002/data/datax.dat \
         share/applications/druven2002.desktop share/metainfo/org.druven.druven2002.metainfo.xml \
         share/man/man6/druven2002.6 share/icons/hicolor/48x48/apps/druven2002.png \
         share/icons/hicolor/256x256/apps/druven2002.png; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$prefix/share/applications/druven2002.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/org.druven.druven2002.metainfo.xml" > "$scratch/as.log" \
  || { cat "$scratch/as.log"; fail "metainfo"; }
man -l "$prefix/share/man/man6/druven2002.6" > /dev/null 2>&1 || groff -man -Tutf8 "$prefix/share/man/man6/druven2002.6" > /dev/null \
  || fail "manual page"

# ---- the Debian package ----
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/deb" > "$scratch/cpack.log") \
  || { cat "$scratch/cpack.log"; fail "cpack"; }
deb="$(ls "$scratch"/deb/*.deb | head -n 1)"
[ -f "$deb" ] || fail "no .deb written"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libfluidsynth3 soundfont fonts-dejavu-core; do
  echo "$depends" | grep -q "$needed" || fail "Depends lacks $needed: $depends"
done
dpkg-deb -x "$deb" "$scratch/root"
game="$scratch/root/usr/bin/druven2002"
[ -x "$game" ] || fail "no game binary in the package"
out="$(cd "$scratch" && QT_QPA_PLATFORM=offscreen DRUVEN2002_EXIT_AFTER_MENU=1 timeout 60 "$game" 2> "$scratch/game.err")" \
  || { cat "$scratch/game.err"; fail "the unpacked game did not paint its main menu"; }
echo "$out" | grep -q "main menu painted" || fail "unexpected output: $out"
if grep -q "Не удаётся прочитать файл" "$scratch/game.err"; then cat "$scratch/game.err"; fail "a file of the game is missing"; fi
echo "ok: installed, packaged, unpacked and started"
