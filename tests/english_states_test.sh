#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's logic does not depend on its language: a scenario played in English gives the game
# the same states as in Russian.
#   english_states_test.sh DRUVEN_REPLAY SCENARIO.scn
# The scenario is played twice, in Russian as it is written and in English with its text checks
# holding whatever the texts read (--no-text-checks), and with a `state` line after its last line.
# The two runs must end with the same exit status, print the same value of every game-state
# variable at each `state` line and at the end (the conversation's line on screen, a text, apart),
# and leave the same saved game. A reply the scenario names by its Russian text is found in English
# by the catalogue's translation of that reply (see tools/replay/README.md).
set -u
replay=$1
scenario=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  lang=$1
  shift
  mkdir -p "$work/$lang/save"
  # Shots and any file a scenario writes stay in the run's own folder.
  (cd "$work/$lang" && { cat "$scenario"; printf '\nstate\n'; } | "$replay" --save-dir "$work/$lang/save" "$@" -) \
    > "$work/$lang.out" 2> "$work/$lang.err"
  echo $? > "$work/$lang.status"
  grep -E '^[A-Za-z0-9_]+(\.[A-Za-z0-9_]+)?=' "$work/$lang.out" | grep -v '^Form2\.scriptLine=' > "$work/$lang.state"
}

run ru
run en --language en --no-text-checks

status=0
if ! cmp -s "$work/ru.status" "$work/en.status"; then
  echo "FAIL: exit status $(cat "$work/ru.status") in Russian, $(cat "$work/en.status") in English"
  sed 's/^/  English: /' "$work/en.err"
  status=1
fi
if [ "$(cat "$work/ru.status")" != 0 ]; then
  echo "FAIL: the scenario does not pass in Russian"
  sed 's/^/  Russian: /' "$work/ru.err"
  status=1
fi
if ! diff -u "$work/ru.state" "$work/en.state" > "$work/state.diff"; then
  echo "FAIL: the game's states differ (- Russian, + English):"
  cat "$work/state.diff"
  status=1
fi
if [ -e "$work/ru/save/save.sav" ] || [ -e "$work/en/save/save.sav" ]; then
  if ! cmp -s "$work/ru/save/save.sav" "$work/en/save/save.sav"; then
    echo "FAIL: the saved games differ"
    status=1
  fi
fi
[ -s "$work/ru.state" ] || { echo "FAIL: no state printed"; status=1; }
exit $status
