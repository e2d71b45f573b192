#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a source file outside platform/ and bench/ includes an SDL header.
#   platform_sdl_check.sh SOURCE_DIR
set -eu
root=${1:?usage: platform_sdl_check.sh SOURCE_DIR}
cd "$root"
# Left out: platform/ itself, the benchmarks (whose reference drawing is
# SDL's own renderer), git's files and the build folders at the top
# (build, build-sanitize, ...), which hold copies of headers and CMake's own
# files; a source file or folder elsewhere is checked whatever its name.
found=$(find . \( -path './.git' -o -path './platform' -o -path './bench' -o \( -type d -path './build*' \) -o -path './CMakeFiles' \) \
            -prune -o \
            -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.h' -o -name '*.hpp' \) \
            -exec grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2/)?SDL' {} + || true)
if [ -n "$found" ]; then
    echo "SDL is included outside platform/ and bench/:"
    echo "$found"
    exit 1
fi
# The check must see the platform's own SDL includes, or it looks nowhere.
if ! grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' platform/sdl/open_video.cpp; then
    echo "the check found no SDL include in platform/sdl/open_video.cpp: pattern out of date"
    exit 1
fi
echo "no SDL include outside platform/ and bench/"
