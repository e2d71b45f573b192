#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a file of program code is not as clang-format (with the tree's
# .clang-format) would write it.
#   format_check.sh SOURCE_DIR
# Program code is what molv and grix are made of (CONTRIBUTING's Rules); the
# tools around them keep their own layout. Exit 77 (a skip) without clang-format.
set -eu
root=${1:?usage: format_check.sh SOURCE_DIR}
cd "$root"
format=$(command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format is not installed"
    exit 77
fi
# The check must be able to see a fault: a badly laid out file fails it.
bad=$(mktemp --suffix=.cpp)
trap 'rm -f "$bad"' EXIT
printf 'int  Twice( int x ){return x*2;}\n' >"$bad"
if "$format" --style="file:$root/.clang-format" --dry-run --Werror "$bad" >/dev/null 2>&1; then
    echo "clang-format passes a file it should refuse"
    exit 1
fi
files=$(find base driver wad things catalogue editor grix platform -type f \( -name '*.cpp' -o -name '*.h' \) \
            ! -path 'platform/headless/*' | sort)
[ -n "$files" ] || { echo "no program files found"; exit 1; }
# shellcheck disable=SC2086
if ! "$format" --style="file:$root/.clang-format" --dry-run --Werror $files; then
    echo "program files above are not formatted: run scripts/format"
    exit 1
fi
echo "$(echo "$files" | wc -l) program files formatted"
