#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The browser test as ctest runs it: the site built (scripts/web.sh site, on the runtime tree of the
# native build under test), then the game played in headless Chromium, its screenshots kept in
# build-web/test-shots/.
# Usage: browser_test.sh NATIVE_BUILD SOURCE_DIR
set -euo pipefail
native="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
cd "$src"
mkdir -p build-web
DRUVEN_NATIVE_BUILD="$native" scripts/web.sh site >build-web/site-build.log 2>&1 || {
  cat build-web/site-build.log >&2
  echo "FAIL: the site could not be built" >&2
  exit 1
}
exec node tests/web/browser_test.mjs build-web/site build-web/npm/node_modules build-web/test-shots
