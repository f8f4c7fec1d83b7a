#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed game and its Debian package: the install layout under a prefix, the desktop entry
# and the AppStream metadata pass their validators; the source package builds as Debian builds
# packages, lintian finds nothing wrong with it, and the game unpacked from the .deb starts on the
# offscreen platform and paints its main menu.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
build="$(cd "$2" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- cmake --install under a prefix ----
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"
for f in bin/druven2002 share/druven2002/pict/pictc.jpg share/druven2002/en/pict/pictc.jpg share/druven2002/cards/52.jpg \
         share/druven2002/music/mus1.mid share/druven2002/data/data1.dat share/druven2002/data/datax.dat \
         share/druven2002/locale/en/LC_MESSAGES/druven2002.mo \
         share/druven2002/en/data/data1.dat share/druven2002/en/data/datas.dat \
         share/applications/druven2002.desktop share/metainfo/org.druven.druven2002.metainfo.xml \
         share/man/man6/druven2002.6 share/icons/hicolor/48x48/apps/druven2002.png \
         share/icons/hicolor/256x256/apps/druven2002.png; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$prefix/share/applications/druven2002.desktop" || fail "desktop entry"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/org.druven.druven2002.metainfo.xml" \
  > "$scratch/as.log" || { cat "$scratch/as.log"; fail "metainfo"; }
man -l "$prefix/share/man/man6/druven2002.6" > /dev/null 2>&1 || groff -man -Tutf8 "$prefix/share/man/man6/druven2002.6" > /dev/null \
  || fail "manual page"

# ---- the source package, built from the project's files only (no build folders) ----
tree="$scratch/src/druven2002-1.0.0"
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard \
     | tar --null -T - --ignore-failed-read -cf - 2> /dev/null) | tar -xf - -C "$tree"
else
  (cd "$source_dir" && tar --exclude='./build*' --exclude='./debian/build' -cf - .) | tar -xf - -C "$tree"
fi
jobs=$(nproc 2>/dev/null || echo 2)
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -Pnocheck > "$scratch/build.log" 2>&1) \
  || { tail -n 60 "$scratch/build.log"; fail "dpkg-buildpackage"; }
changes="$(ls "$scratch"/src/druven2002_*.changes | head -n 1)"
deb="$(ls "$scratch"/src/druven2002_*_*.deb | grep -v dbgsym | head -n 1)"
dbgsym="$(ls "$scratch"/src/druven2002-dbgsym_*.deb 2> /dev/null | head -n 1)"
[ -f "$deb" ] || fail "no .deb written"
[ -f "$dbgsym" ] || fail "no -dbgsym package: the program's debug symbols were not split off"

# ---- lintian: no error and no warning but the maintainer's address, which is not real yet ----
lintian --fail-on error,warning --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog \
  --display-info "$changes" > "$scratch/lintian.log" 2>&1 \
  || { cat "$scratch/lintian.log"; fail "lintian"; }
if grep -E '^[EW]: ' "$scratch/lintian.log"; then fail "lintian reports the lines above"; fi

# ---- what the binary package holds ----
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libfluidsynth3 soundfont fonts-dejavu-core; do
  echo "$depends" | grep -q "$needed" || fail "Depends lacks $needed: $depends"
done
dpkg-deb -x "$deb" "$scratch/root"
game="$scratch/root/usr/games/druven2002"
[ -x "$game" ] || fail "no game in /usr/games"
data="$scratch/root/usr/share/games/druven2002"
for f in pict/pictc.jpg cards/52.jpg music/mus1.mid data/data1.dat data/datax.dat locale/en/LC_MESSAGES/druven2002.mo en/data/data1.dat en/pict/pictc.jpg; do
  [ -e "$data/$f" ] || fail "not in /usr/share/games/druven2002: $f"
done
[ -f "$scratch/root/usr/share/man/man6/druven2002.6.gz" ] || fail "the manual page is not compressed"
[ -f "$scratch/root/usr/share/doc/druven2002/copyright" ] || fail "no copyright file"
file -L "$game" | grep -q ', stripped' || fail "the game is not stripped: $(file -L "$game")"

out="$(cd "$scratch" && HOME="$scratch/home" QT_QPA_PLATFORM=offscreen DRUVEN2002_EXIT_AFTER_MENU=1 \
       timeout 60 "$game" 2> "$scratch/game.err")" \
  || { cat "$scratch/game.err"; fail "the unpacked game did not paint its main menu"; }
echo "$out" | grep -q "main menu painted" || fail "unexpected output: $out"
if grep -q "Не удаётся прочитать файл" "$scratch/game.err"; then cat "$scratch/game.err"; fail "a file of the game is missing"; fi
echo "ok: installed, packaged, linted, unpacked and started"
