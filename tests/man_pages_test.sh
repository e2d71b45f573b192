#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the manual pages: each renders without a warning from man and groff,
# names itself where the manual's index looks, holds the usual sections and
# shows the four steps of the work flow on Freedoom.
#   man_pages_test.sh PAGE...
set -eu
failures=0
fail()
{
    echo "FAIL: $1"
    failures=$((failures + 1))
}
for page in "$@"; do
    name=$(basename "$page" .6)
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    lexgrog "$page" | grep -q "\"$name - " || fail "$page: the NAME section does not name $name"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
    for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        printf '%s\n' "$text" | grep -qx "$section" || fail "$page: no section $section"
    done
    for step in "grix /usr/share/games/doom/freedoom1.wad EXTRACT_THINGS 1 1 things.dat" \
        "/usr/share/games/doom/freedoom1.wad 1 1 things.dat newthings.dat" \
        "grix /usr/share/games/doom/freedoom1.wad INCLUDE_THINGS 1 1 newthings.dat NEWWAD.WAD" \
        "/usr/games/chocolate-doom -iwad /usr/share/games/doom/freedoom1.wad"; do
        printf '%s\n' "$text" | grep -qF -- "$step" || fail "$page: the work flow lacks \"$step\""
    done
done
if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the manual pages are sound"
