#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The English catalogue holds every text of the game:
#   translation_test.sh EN_PO POT [POT ...]
# Each text of the templates (the engine's, the scripts', ...) has a translation in EN_PO that is
# neither empty nor fuzzy. The Russian texts are the keys, so a Russian text changed since it was
# translated is a text without a translation here. And msgfmt's checks hold: format directives,
# lines that begin or end with a line break as the Russian does, the header.
set -u
po=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
if ! msgfmt --check -o /dev/null "$po"; then
  echo "FAIL: msgfmt --check finds faults in $po" >&2
  status=1
fi
msgcat --use-first -o "$work/all.pot" "$@" || exit 1
# msgcmp counts neither fuzzy nor empty entries as translated.
if ! msgcmp "$po" "$work/all.pot" 2> "$work/missing"; then
  grep -v 'warning: this message is not used' "$work/missing" >&2
  count=$(sed -n 's/.*found \([0-9]*\) fatal error.*/\1/p' "$work/missing")
  echo "FAIL: ${count:-some} texts of the game have no English (or a fuzzy one) in $po; see po/README.md" >&2
  status=1
fi
exit $status
