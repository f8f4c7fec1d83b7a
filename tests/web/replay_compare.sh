#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web runner (druven-replay.js under node) plays as the native druven-replay does: every scenario
# file gives the same standard output, standard error and exit status (those that take pictures of
# the screen aside: the web runner draws none), a game saved into --save-dir is the same file, and
# a bad command line, a missing scenario, a failing check and standard input are answered alike.
# Builds the web runner first (only the runner) where it is missing or out of date.
# Usage: replay_compare.sh NATIVE_BUILD SOURCE_DIR WEB_BUILD
set -uo pipefail
native_build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
web="$3"
native="$native_build/druven-replay"
js="$web/druven-replay.js"
export NODE_PATH=/usr/share/nodejs

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v emcmake >/dev/null || fail "emcmake is missing (Debian's emscripten; scripts/setup.sh installs it)"
if [ ! -f "$web/CMakeCache.txt" ]; then
  emcmake cmake -S "$src" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DDRUVEN_NATIVE_BUILD="$native_build" >/dev/null ||
    fail "the web build could not be configured"
fi
cmake --build "$web" --target druven-replay -j 4 >"$web/replay-build.log" 2>&1 || {
  cat "$web/replay-build.log" >&2
  fail "the web runner could not be built"
}
[ -f "$js" ] || fail "no $js"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Runs both runners with the same arguments (and the same standard input, from the file $stdin)
# in the same folder, and fails on any difference; $1 names the case.
stdin=/dev/null
compare() {
  local name="$1" out="$scratch/$1"
  shift
  mkdir -p "$out"
  "$native" "$@" <"$stdin" >"$out/native.out" 2>"$out/native.err"
  echo $? >"$out/native.status"
  node --no-experimental-fetch "$js" "$@" <"$stdin" >"$out/web.out" 2>"$out/web.err"
  echo $? >"$out/web.status"
  local part
  for part in status out err; do
    if ! cmp -s "$out/native.$part" "$out/web.$part"; then
      echo "FAIL: $name: the web runner's $part differs from the native one's:" >&2
      diff "$out/native.$part" "$out/web.$part" | head -20 >&2
      return 1
    fi
  done
  rm -rf "$out"
}

failed=0
played=0
for scenario in "$src"/tests/scenarios/*.scn; do
  # The web runner has no painter for `shot`.
  grep -Eq '^[[:space:]]*shot([[:space:]]|$)' "$scenario" && continue
  compare "$(basename "$scenario" .scn)" "$scenario" || failed=1
  played=$((played + 1))
done
[ "$played" -gt 0 ] || fail "no scenario file played"

# A game saved into the save folder by the player: the same bytes from both.
saving="$src/tests/scenarios/save_decline_first_accept_second.scn"
for runner in native web; do
  mkdir -p "$scratch/save-$runner"
  if [ "$runner" = native ]; then
    "$native" --save-dir "$scratch/save-$runner" "$saving" >/dev/null 2>&1
  else
    node --no-experimental-fetch "$js" --save-dir "$scratch/save-$runner" "$saving" >/dev/null 2>&1
  fi
done
[ -s "$scratch/save-web/save.sav" ] || { echo "FAIL: the web runner saved no game" >&2; failed=1; }
diff -r "$scratch/save-native" "$scratch/save-web" >&2 || { echo "FAIL: the saved games differ" >&2; failed=1; }

# The command line and the scenario's own faults.
printf 'expect visible Form1\nno such command here\n' >"$scratch/unparsed.scn"
printf 'expect visible NoSuchWindow\n' >"$scratch/failing.scn"
compare unknown-option --frobnicate x.scn || failed=1
compare no-scenario || failed=1
compare two-scenarios a.scn b.scn || failed=1
compare help --help || failed=1
compare missing-file "$scratch/no such file.scn" || failed=1
compare unparsed "$scratch/unparsed.scn" || failed=1
compare failing "$scratch/failing.scn" || failed=1
compare other-root --root "$scratch" "$src/tests/scenarios/$(basename "$(ls "$src"/tests/scenarios/*.scn | head -1)")" || failed=1
stdin="$(ls "$src"/tests/scenarios/*.scn | head -1)"
compare standard-input - || failed=1

[ "$failed" = 0 ] && echo "the web runner played $played scenario files as the native one does"
exit "$failed"
