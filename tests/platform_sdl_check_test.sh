#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The include check of platform/ on small trees made here: an SDL include is
# allowed in platform/, in bench/ and in the build folders at the top only,
# whatever the names of the files and folders elsewhere.
#   platform_sdl_check_test.sh CHECK_SCRIPT
set -eu
check=${1:?usage: platform_sdl_check_test.sh CHECK_SCRIPT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# Each case: a file that includes SDL, and what the check must say of it.
while read -r file verdict; do
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/platform/sdl" "$tree/$(dirname "$file")"
    echo '#include <SDL.h>' >"$tree/platform/sdl/open_video.cpp"
    echo '#include <SDL2/SDL.h>' >"$tree/$file"
    if sh "$check" "$tree" >"$work/out" 2>&1; then
        result=allowed
    else
        result=refused
    fi
    if [ "$result" != "$verdict" ]; then
        echo "$file: $result, should be $verdict; the check said:"
        cat "$work/out"
        status=1
    fi
done <<'CASES'
editor/editor.h refused
editor/build_view.cpp refused
tools/builder.h refused
build_helpers.cpp refused
wad/build/lumps.cpp refused
wad/build-sanitize/x.cpp refused
benchmarks/x.cpp refused
platform/common/screen.cpp allowed
bench/renderer_reference.cpp allowed
build/platform/x.cpp allowed
build-sanitize/tests/x.cpp allowed
CMakeFiles/x.cpp allowed
CASES
exit $status
