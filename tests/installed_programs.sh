#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs installed copies of grix and molv-replay through the work flow on
# Freedoom's E1M1: extract, insert three Imps, fold into a new WAD. Each
# program is started behind the words of MOLV_RUN_PREFIX, as the tests'
# process runner starts them (a memory checker, say).
#   installed_programs.sh PROGRAM_FOLDER WORK_FOLDER
set -eu
programs=${1:?usage: installed_programs.sh PROGRAM_FOLDER WORK_FOLDER}
work=${2:?usage: installed_programs.sh PROGRAM_FOLDER WORK_FOLDER}
wad=/usr/share/games/doom/freedoom1.wad
if [ ! -r "$wad" ]; then
    echo "$wad is missing (Debian package freedoom)"
    exit 1
fi

# expect TEXT FILE: fails unless FILE holds the line TEXT.
expect()
{
    if ! grep -qxF "$1" "$2"; then
        echo "FAIL: no line \"$1\" in the output:"
        cat "$2"
        exit 1
    fi
}

run=${MOLV_RUN_PREFIX:-}
cd "$work"
$run "$programs/grix" "$wad" EXTRACT_THINGS 1 1 things.dat > extract.out
expect "Saving 238 things..." extract.out
printf 't 1 3\nIns Right Ins Right Ins\ne\n' > imps.keys
$run "$programs/molv-replay" --keys imps.keys -- "$wad" 1 1 things.dat newthings.dat > edit.out
expect "Saving 241 things..." edit.out
$run "$programs/grix" "$wad" INCLUDE_THINGS 1 1 newthings.dat NEWWAD.WAD > include.out
expect "Reading 241 things..." include.out
expect "Writing level E1M1 with 241 things to \"NEWWAD.WAD\"..." include.out
# The usage text names the program as it was started.
status=0
$run "$programs/molv" > usage.out || status=$?
if [ "$status" -ne 10 ]; then
    echo "FAIL: molv without arguments ended with $status, not 10"
    exit 1
fi
expect "Usage is:  $programs/molv  <wadfilename> <game> <level> <input> <output>" usage.out
echo "the programs in $programs work"
