#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the manual pages: each renders without a warning from man and groff,
# names itself where the manual's index looks, holds the usual sections,
# shows the four steps of the work flow on Freedoom, and tells what its
# program's page must (molv: the keypad's keys, every type menu, the mouse,
# the messages; molv-replay: the mouse's script words, the shot folder).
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
    # What each page must tell beyond the common sections.
    case $name in
        molv)
            wanted="MOUSE|DIAGNOSTICS|Ins (keypad 0)|Del (keypad .)|1 Enemy|2 Weapons|3 Bonus|4 Decoration|5 Value|Cyber demon (16)|Backpack (8)|Light amplification goggles (2045)|Technical column (48)|graphics error (text)|the display was lost, edits saved to|Left click|Wheel"
            ;;
        molv-replay)
            wanted="click x y|wheel n|made (with the folders above it) when missing"
            ;;
        *)
            wanted=""
            ;;
    esac
    # Justified and wrapped: the words with one space between them.
    flat=$(printf '%s\n' "$text" | tr -s ' \t\n' '   ')
    old_ifs=$IFS
    IFS='|'
    for phrase in $wanted; do
        printf '%s\n' "$flat" | grep -qF -- "$phrase" || fail "$page: it does not tell \"$phrase\""
    done
    IFS=$old_ifs
done
if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the manual pages are sound"
