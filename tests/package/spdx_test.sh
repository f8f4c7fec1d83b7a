#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file that can hold a comment names its licence in an SPDX line near its top: the
# code GPL-3.0-or-later, everything under assets/ and the translations (po/*.po) CC-BY-SA-4.0.
# Usage: spdx_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
bad=0
while IFS= read -r -d '' f; do
  f="${f#./}"
  case "$f" in
    tests/fuzz/corpus/*|*.metainfo.xml) continue ;;
    *.cpp|*.h|*.js|*.mjs|*.cjs|*.css|*.cmake|*/CMakeLists.txt|CMakeLists.txt|*.sh|*.scn|*.walk|*.py|*.score|*.svg|*.html|\
    debian/rules|.ci/run|assets/pictures/manifest.txt|po/*.po) ;;
    *) continue ;;
  esac
  want="GPL-3.0-or-later"
  case "$f" in assets/*|po/*.po) want="CC-BY-SA-4.0" ;; esac
  if ! head -n 3 "$f" | grep -q "SPDX-License-Identifier: $want"; then
    echo "no SPDX line for $want: $f"
    bad=1
  fi
done < <(find . \( -name .git -o -path './build*' -o -path ./debian/build -o -name node_modules \) -prune \
           -o -type f -print0)
exit $bad
