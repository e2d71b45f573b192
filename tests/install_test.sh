#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build with `cmake --install`, once under a prefix and once
# under DESTDIR, checks the files it places and runs the installed programs.
#   install_test.sh BUILD_FOLDER CONFIGURED_PREFIX GAMES_FOLDER
set -eu
build=${1:?usage: install_test.sh BUILD_FOLDER CONFIGURED_PREFIX GAMES_FOLDER}
configured=${2:?}
games=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
case $games in
    /*)
        echo "FAIL: the games folder $games is absolute, so a test cannot install it into a temporary folder"
        exit 1
        ;;
esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# check_tree PREFIX: every installed file is in place, and the programs run.
check_tree()
{
    prefix=$1
    bin=$prefix/$games
    for file in "$bin/molv" "$bin/molv-replay" "$bin/grix" \
        "$prefix/share/man/man6/molv.6" "$prefix/share/man/man6/molv-replay.6" "$prefix/share/man/man6/grix.6" \
        "$prefix/share/bash-completion/completions/molv" "$prefix/share/bash-completion/completions/molv-replay" \
        "$prefix/share/bash-completion/completions/grix" \
        "$prefix/share/metainfo/org.example.molv.metainfo.xml" "$prefix/share/applications/molv.desktop" \
        "$prefix/share/icons/hicolor/128x128/apps/molv.png" "$prefix/share/icons/hicolor/16x16/apps/molv.png" \
        "$prefix/share/doc/molv/README.md"; do
        if [ ! -s "$file" ]; then
            echo "FAIL: $file was not installed"
            find "$prefix" -type f
            exit 1
        fi
    done
    # The installed pages' links lead to installed files.
    docs=$prefix/share/doc/molv
    for page in "$docs"/*.md "$docs"/docs/*.md; do
        for target in $(grep -o '](\([^)#:]*\)' "$page" | sed 's/^](//' | sort -u); do
            if [ ! -e "$(dirname "$page")/$target" ]; then
                echo "FAIL: $page links to $target, which was not installed"
                exit 1
            fi
        done
    done
    # Nothing goes astray: every file lies under the prefix's usual folders.
    stray=$(cd "$prefix" && find . -type f | grep -v -e '^\./share/' -e "^\./$games/" || true)
    if [ -n "$stray" ]; then
        echo "FAIL: files outside share/ and $games/: $stray"
        exit 1
    fi
    mkdir -p "$dir/work"
    sh "$here/installed_programs.sh" "$bin" "$dir/work"
    rm -rf "$dir/work"
}

cmake --install "$build" --prefix "$dir/prefix" > "$dir/install.log"
check_tree "$dir/prefix"

DESTDIR="$dir/root" cmake --install "$build" > "$dir/install.log"
check_tree "$dir/root$configured"
echo "installed under a prefix and under DESTDIR"
