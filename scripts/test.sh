#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game and runs every test: the ordinary build (with the web
# runner, built into build-web/, against the native one), the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short while.
# Usage: scripts/test.sh [--no-sanitize] [--no-fuzz]
#   FUZZ_SECONDS (default 25) is how long each fuzz target runs.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=1
fuzz=1
for a in "$@"; do
  case "$a" in
    --no-sanitize) sanitize=0 ;;
    --no-fuzz) fuzz=0 ;;
    *) echo "usage: scripts/test.sh [--no-sanitize] [--no-fuzz]" >&2; exit 2 ;;
  esac
done

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

scripts/setup.sh default
ctest --preset default -j "$jobs"

if [ "$sanitize" = 1 ]; then
  # Any finding of the sanitizers ends the program that made it, so the test fails (the test preset
  # sets the same options; the asset tools of this build run under them too). The leak checker does
  # not scan thread-local storage: GCC 12's checker crashes on the dynamic thread-local blocks of
  # the system libraries Qt loads, and the one block glib keeps there is suppressed in tests/lsan.supp.
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="use_tls=0:suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  cmake --preset sanitize
  cmake --build --preset sanitize
  ctest --preset sanitize -j "$jobs"
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
fi

if [ "$fuzz" = 1 ]; then
  scripts/fuzz.sh "${FUZZ_SECONDS:-25}"
fi
