#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The translation check (translation_test.sh) on small catalogues: it passes a complete one and
# fails one with a text missing, empty, fuzzy, stale (its Russian changed) or a broken directive,
# and it reads every template it is given.
#   translation_check_test.sh SOURCE_DIR
set -u
check="$1/tests/translation_test.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
header='msgid ""
msgstr ""
"Project-Id-Version: druven2002 1.0.0\n"
"PO-Revision-Date: 2026-12-21 17:00+0000\n"
"Last-Translator: DRUVEN 2002 team\n"
"Language-Team: DRUVEN 2002 team\n"
"Language: en\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
'
printf '%s\nmsgid "Дверь"\nmsgstr ""\n\n#, c-format\nmsgid "Лежит %%s"\nmsgstr ""\n' "$header" > "$work/engine.pot"
printf '%s\nmsgctxt "data1 01.2"\nmsgid "Дверь"\nmsgstr ""\n' "$header" > "$work/scripts.pot"
complete='msgid "Дверь"
msgstr "Door"

#, c-format
msgid "Лежит %s"
msgstr "There lies %s"

msgctxt "data1 01.2"
msgid "Дверь"
msgstr "The door"
'
status=0
expect() {
  want=$1 what=$2 body=$3
  shift 3
  printf '%s\n%s' "$header" "$body" > "$work/en.po"
  "$check" "$work/en.po" "$@" > "$work/out" 2>&1
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: status $got, not $want"
    cat "$work/out"
    status=1
  fi
}
expect 0 "a complete catalogue" "$complete" "$work/engine.pot" "$work/scripts.pot"
expect 1 "a text of the second template missing" "$(printf '%s' "$complete" | sed '/^msgctxt/,$d')" \
  "$work/engine.pot" "$work/scripts.pot"
expect 0 "... when that template is not given" "$(printf '%s' "$complete" | sed '/^msgctxt/,$d')" "$work/engine.pot"
expect 1 "an empty translation" "$(printf '%s' "$complete" | sed 's/"Door"/""/')" "$work/engine.pot"
expect 1 "a fuzzy translation" "$(printf '%s' "$complete" | sed 's/^msgid "Дверь"/#, fuzzy\nmsgid "Дверь"/')" "$work/engine.pot"
expect 1 "a stale translation (the Russian changed)" "$(printf '%s' "$complete" | sed 's/^msgid "Дверь"/msgid "Дверца"/')" \
  "$work/engine.pot"
expect 1 "a lost directive" "$(printf '%s' "$complete" | sed 's/There lies %s/There it lies/')" "$work/engine.pot"
expect 1 "a line break the Russian does not have" "$(printf '%s' "$complete" | sed 's/"Door"/"Door\\n"/')" "$work/engine.pot"
exit $status
