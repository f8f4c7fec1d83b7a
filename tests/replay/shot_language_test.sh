#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A shot of the English edition shows the English pictures: the corridor taken in both languages
# must differ (its signs are in words), and two shots in the same language must not.
#   shot_language_test.sh DRUVEN_REPLAY
set -eu
replay=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for lang in ru en; do
  printf 'press Form5.Button1\nshot %s/%s.png\n' "$dir" "$lang" > "$dir/$lang.scn"
  "$replay" --language "$lang" "$dir/$lang.scn" > /dev/null
done
printf 'press Form5.Button1\nshot %s/ru2.png\n' "$dir" > "$dir/ru2.scn"
"$replay" --language ru "$dir/ru2.scn" > /dev/null
cmp -s "$dir/ru.png" "$dir/ru2.png" || { echo "two Russian shots differ"; exit 1; }
if cmp -s "$dir/ru.png" "$dir/en.png"; then echo "the English shot shows the Russian pictures"; exit 1; fi
echo "the shots differ by language"
