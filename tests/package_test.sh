#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Unpacks the Debian package into a temporary root and runs its programs
# through the work flow on Freedoom's E1M1.
#   package_test.sh DEB
set -eu
deb=${1:?usage: package_test.sh DEB}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
dpkg -x "$deb" "$dir/root"
for file in usr/games/molv usr/games/molv-replay usr/games/grix usr/share/man/man6/molv.6.gz \
    usr/share/man/man6/molv-replay.6.gz usr/share/man/man6/grix.6.gz usr/share/doc/molv/copyright \
    usr/share/icons/hicolor/128x128/apps/molv.png usr/share/bash-completion/completions/grix \
    usr/share/applications/molv.desktop; do
    if [ ! -s "$dir/root/$file" ]; then
        echo "FAIL: the package lacks /$file"
        exit 1
    fi
done
mkdir "$dir/work"
sh "$here/installed_programs.sh" "$dir/root/usr/games" "$dir/work"
echo "the unpacked package works"
