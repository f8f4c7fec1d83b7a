#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings the English catalogue up to the game's texts:
#   po/update.sh po/en.po build/po/druven2002.pot [FRAGMENT.po ...]
# Every text of the template gets its entry; a translation already in the catalogue stays, and one
# from a fragment (translated, not fuzzy) replaces it. A Russian text that changed comes in as a
# fuzzy entry carrying the English of the text it was (and that text, "#| msgid"), for the
# translator to check; until then the game shows its Russian and the translation check fails.
# Entries whose Russian is gone from the game are dropped.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 EN_PO POT [FRAGMENT.po ...]" >&2
  exit 2
fi
po=$1
pot=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$po" ]; then
  # A new catalogue: the template's entries under the catalogue's own header.
  msgfilter --keep-header -i "$pot" -o "$work/new.po" true 2>/dev/null || cp "$pot" "$work/new.po"
  sed -e 's/^"Language: \\n"/"Language: en\\n"/' -e 's/charset=CHARSET/charset=UTF-8/' "$work/new.po" > "$po"
fi

base=$po
if [ $# -gt 0 ]; then
  msgcat --use-first -o "$work/fragments.po" "$@"
  msgattrib --translated --no-fuzzy --no-obsolete -o "$work/translated.po" "$work/fragments.po"
  # The catalogue's header over the fragments' translations, then the catalogue: msgcat keeps the
  # first of each entry, so a fragment's translation replaces the catalogue's.
  { awk 'NF == 0 { exit } { print }' "$po"; echo; awk 'seen { print } NF == 0 { seen = 1 }' "$work/translated.po"; } \
    > "$work/first.po"
  msgcat --use-first -o "$work/base.po" "$work/first.po" "$po"
  base=$work/base.po
fi
msgmerge --quiet --previous --lang=en -o "$work/merged.po" "$base" "$pot"
msgattrib --no-obsolete -o "$work/en.po" "$work/merged.po"
cp "$work/en.po" "$po"
msgfmt --statistics -o /dev/null "$po"
