#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The engine's programs need no toolkit: the given programs link no Qt library (the Qt painter of
# `shot` is a module of its own, loaded only when a scenario takes a picture).
# Usage: toolkit_free.sh PROGRAM...
set -uo pipefail
failed=0
for program in "$@"; do
  libraries="$(ldd "$program")" || { echo "FAIL: ldd cannot read $program" >&2; failed=1; continue; }
  if grep -i 'libQt' <<<"$libraries" >&2; then
    echo "FAIL: $program links Qt" >&2
    failed=1
  fi
done
exit "$failed"
