#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks that the icons kept in the repository are what the drawing script draws.
#   icons_test.sh DRAW_SCRIPT ICON_FOLDER
set -eu
script=${1:?usage: icons_test.sh DRAW_SCRIPT ICON_FOLDER}
icons=${2:?usage: icons_test.sh DRAW_SCRIPT ICON_FOLDER}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$script" "$dir"
for size in 16 32 48 64 128; do
    if ! cmp "$dir/${size}x$size/molv.png" "$icons/${size}x$size/molv.png"; then
        echo "FAIL: the ${size}x$size icon differs from the script's; redraw it with scripts/draw-icon"
        exit 1
    fi
done
echo "the icons are the script's"
