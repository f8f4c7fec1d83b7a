#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzz targets' long run: each target for SECONDS (default 1800), all at once, from what the
# earlier runs learnt (build-fuzz/corpus). See bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/fuzz.sh "${1:-1800}" "${@:2}"
