#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The asset build from a clean tree on two cores: a fresh build folder is configured (not timed),
# then the runtime tree (pictures, cards, music, scripts, texts, with the tools that make them) is
# built on processors 0 and 1 with two jobs, and timed. Usage: bench/play/asset_build.sh [CPUS]
# (CPUS as taskset takes them, 0,1 by default). The build folder is removed afterwards.
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
cpus=${1:-0,1}
dir=$(mktemp -d "${TMPDIR:-/tmp}/druven-asset-build-XXXXXX")
trap 'rm -rf "$dir"' EXIT

cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log"; rm -f "$dir.configure.log"; exit 1; }
rm -f "$dir.configure.log"

start=$(date +%s.%N)
taskset -c "$cpus" cmake --build "$dir" -j2 --target runtime_tree >"$dir/asset-build.log" 2>&1 ||
  { cat "$dir/asset-build.log"; exit 1; }
end=$(date +%s.%N)

steps=$(grep -c '^\[' "$dir/asset-build.log" || true)
echo "asset build from a clean tree: $steps build steps on processors $cpus, -j2"
awk -v s="$start" -v e="$end" 'BEGIN { printf "  wall %.1f s (target under 60 s)\n", e - s }'
# The slowest steps, from ninja's own log (milliseconds, start and end).
echo "  slowest steps:"
awk -F'\t' 'NR > 1 { printf "%8.1f s  %s\n", ($2 - $1) / 1000, $4 }' "$dir/.ninja_log" | sort -rn | head -8 | sed 's/^/  /'
