#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The long round of random play: druven-monkey over many seeded games, at least a million events,
# every rule checked after every event. Prints the monkey's report, the time it took, and whether
# every ending was reached. Usage: bench/play/monkey_round.sh [BUILD_DIR] [GAMES] [EVENTS] [SEED]
# (defaults: build, 5000 games of at most 3000 events, seed 1).
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build}
games=${2:-5000}
events=${3:-3000}
seed=${4:-1}
monkey=$build/druven-monkey
[ -x "$monkey" ] || { echo "no $monkey: build the druven-monkey target first" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
start=$(date +%s.%N)
QT_QPA_PLATFORM=offscreen "$monkey" --seed "$seed" --games "$games" --events "$events" --quiet >"$out"
status=$?
end=$(date +%s.%N)

cat "$out"
total=$(sed -n 's/^\([0-9]*\) events in .*/\1/p' "$out")
awk -v s="$start" -v e="$end" -v n="${total:-0}" \
  'BEGIN { printf "time %.1f s, %.0f events a second\n", e - s, n / (e - s) }'

missing=""
for ending in "went home" "girl" "drinking (corridor)" "drinking (epilogue)" "top student turned away" \
              "strip mode" "picture show" "walkthrough EXIT"; do
  grep -q "^ending $ending " "$out" || missing="$missing, $ending"
done
verdict=0
if [ "$status" -ne 0 ]; then echo "A RULE WAS BROKEN (see the seed and event above)"; verdict=1; fi
if [ "${total:-0}" -lt 1000000 ]; then echo "fewer than a million events: give more games"; verdict=1; fi
if [ -n "$missing" ]; then echo "endings never reached: ${missing#, }"; verdict=1; else echo "every ending reached"; fi
exit $verdict
