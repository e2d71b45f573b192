#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the bash completion of molv, molv-replay and grix word by word.
#   completion_test.sh COMPLETION_FILE
set -u
source "${1:?usage: completion_test.sh COMPLETION_FILE}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
touch doom.wad FREEDOOM.WAD things.dat notes.txt
mkdir levels
failures=0

# check EXPECTED WORD...: completes the last word of the command line
# WORD... and compares the sorted offers with EXPECTED.
check()
{
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    local function
    function=$(complete -p "$1" | sed 's/.*-F \([^ ]*\) .*/\1/')
    "$function"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $* -> \"$got\", expected \"$expected\""
        failures=$((failures + 1))
    fi
}

# The WAD argument: WAD files of any letter case and folders, nothing else.
check "FREEDOOM.WAD doom.wad levels" molv ""
check "doom.wad" molv "d"
check "FREEDOOM.WAD doom.wad levels" grix ""
check "1 2 3" molv doom.wad ""
check "1 2 3 4 5 6 7 8 9" molv doom.wad 1 ""
check "3" molv doom.wad 3
check "" molv doom.wad 1 0
# Thing files have no fixed extension: every file is offered.
check "FREEDOOM.WAD doom.wad levels notes.txt things.dat" molv doom.wad 1 1 ""
check "things.dat" molv doom.wad 1 1 things.dat "t"
check "" molv doom.wad 1 1 things.dat new.dat ""

# grix: the keywords, typed in any case, then game, level and files.
check "CHECK_THINGS CHECK_WAD EXTRACT_THINGS INCLUDE_THINGS LIST_LEVELS" grix doom.wad ""
check "EXTRACT_THINGS" grix doom.wad "ex"
check "INCLUDE_THINGS" grix doom.wad "I"
check "1 2 3" grix doom.wad EXTRACT_THINGS ""
check "1 2 3 4 5 6 7 8 9" grix doom.wad extract_things 1 ""
check "things.dat" grix doom.wad EXTRACT_THINGS 1 1 "th"
check "FREEDOOM.WAD doom.wad levels" grix doom.wad include_things 1 1 new.dat ""
check "--force" grix doom.wad include_things 1 1 new.dat NEW.WAD ""
check "" grix doom.wad include_things 1 1 new.dat NEW.WAD --force ""
check "" grix doom.wad EXTRACT_THINGS 1 1 things.dat ""
check "CHECK_THINGS CHECK_WAD" grix doom.wad "ch"
check "--html --json" grix doom.wad check_wad E1M1 "-"
check "" grix doom.wad CHECK_WAD "e"
check "notes.txt" grix doom.wad CHECK_WAD E1M1 --json --html "n"
check "--html --json" grix doom.wad check_wad --html r.html ""
check "--html --json" grix doom.wad check_things 1 1 things.dat ""
check "notes.txt" grix doom.wad check_things 1 1 things.dat --json --html "n"
check "--html --json" grix doom.wad check_things 1 1 things.dat --html r.html ""
check "" grix doom.wad LIST_LEVELS ""

# molv-replay: its options, their values, then the editor's arguments.
check "-- --keys --shots --trace" molv-replay "-"
check "notes.txt" molv-replay --keys "n"
check "levels" molv-replay --keys k --shots ""
check "FREEDOOM.WAD doom.wad levels" molv-replay --keys k ""
check "FREEDOOM.WAD doom.wad levels" molv-replay --keys k --trace t -- ""
check "1 2 3" molv-replay --keys k -- doom.wad ""
check "1 2 3 4 5 6 7 8 9" molv-replay --keys k --shots levels doom.wad 2 ""

if [ "$failures" -ne 0 ]; then
    echo "$failures completion cases failed"
    exit 1
fi
echo "all completion cases passed"
