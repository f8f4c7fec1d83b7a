#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (preset fuzz: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed time, all at once.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]      (default: 25 seconds, every target)
# Each target starts from its corpus in tests/fuzz/corpus/<target> (and, for the game's data files,
# the files the build made) and keeps what it learns in build-fuzz/corpus/<target>. An input that
# breaks the game is saved in build-fuzz/findings/<target>/ and the run fails: copy it into
# tests/fuzz/corpus/<target>/ and it becomes a regression test of every build.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-25}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(script_reader conversation save remarks walkthrough picture soundfont)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build=build-fuzz
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="use_tls=0:suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

# The conversation target takes four bytes before the script: the conversation, the portrait, the
# state and the replies chosen; the remarks target three: the remarks earned and the ending.
seed_data() {
  local name="$1" dir="$2" i=0
  case "$name" in
    conversation)
      for f in "$build"/data/dat[adgo]*.dat; do
        local n
        n=$(basename "$f" .dat)
        [ "$n" = datas ] || [ "$n" = datax ] && continue
        { printf "\\x$(printf %02x $i)\\x0$((i % 4))\\x$(printf %02x $((i * 37 % 256)))\\x07"; cat "$f"; } >"$dir/build-$n"
        i=$((i + 1))
      done ;;
    remarks) { printf '\xff\x3f\x05'; cat "$build/data/datax.dat"; } >"$dir/build-datax" ;;
    walkthrough) cp "$build/data/datas.dat" "$dir/build-datas" ;;
    soundfont) for f in music/mus1.mid music/mus3.mid; do cp "$build/$f" "$dir/build-$(basename "$f")"; done ;;
    picture) for f in pict/pict9.jpg pict/eye.bmp pict/ico0.ico pict/CR_USE.cur cards/0.jpg; do cp "$build/$f" "$dir/build-$(basename "$f")"; done ;;
  esac
}

pids=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$work" "$findings"
  cp -n tests/fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  seed_data "$t" "$work"
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz $t: $(grep -E '^Done' "$build/fuzz-$t.log" | tail -1)"
  else
    failed=1
    echo "fuzz $t: FAILED, see $build/fuzz-$t.log; the input is in $build/findings/$t/" >&2
    grep -E 'broken:|ERROR:|runtime error|SUMMARY|Test unit written' "$build/fuzz-$t.log" | head -20 >&2 || true
  fi
done
exit "$failed"
