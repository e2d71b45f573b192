#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo's check between molv and the game, without a window: molv is
# molv-replay with a key file, and the engine a stand-in that notes how it
# was started. Warnings are named and the game starts; an error stops the
# demo before a WAD is written or the game starts.
#   demo_check_test.sh SOURCE_FOLDER PROGRAM_FOLDER
set -eu
source=${1:?usage: demo_check_test.sh SOURCE_FOLDER PROGRAM_FOLDER}
programs=${2:?usage: demo_check_test.sh SOURCE_FOLDER PROGRAM_FOLDER}
wad=/usr/share/games/doom/freedoom1.wad
if [ ! -r "$wad" ]; then
    echo "FAIL: $wad is missing (package freedoom)"
    exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/programs" "$dir/path"
ln -s "$(cd "$programs" && pwd)/grix" "$dir/programs/grix"
cat >"$dir/programs/molv" <<SCRIPT
#!/bin/sh
exec "$(cd "$programs" && pwd)/molv-replay" --keys "$dir/keys" -- "\$@"
SCRIPT
cat >"$dir/path/chocolate-doom" <<SCRIPT
#!/bin/sh
echo "\$*" >"$dir/played"
SCRIPT
chmod +x "$dir/programs/molv" "$dir/path/chocolate-doom"

# run_demo KEYS: the demo of E1M1 with molv given KEYS; its exit code in status.
run_demo()
{
    echo "$1" >"$dir/keys"
    rm -rf "$dir/out" "$dir/played"
    status=0
    PATH="$dir/path:$PATH" MOLV_DEMO_PROGRAMS="$dir/programs" MOLV_DEMO_OUT="$dir/out" \
        sh "$source/scripts/demo" E1M1 >"$dir/demo.out" 2>&1 || status=$?
}

fail()
{
    echo "FAIL: $1"
    echo "--- the demo's output:"
    cat "$dir/demo.out"
    exit 1
}

has()
{
    grep -qxF -- "$1" "$dir/demo.out"
}

# An Imp ten steps north of the start stands outside the map: a warning,
# named, and the game starts with the new WAD.
run_demo "t 1 3 Up Up Up Up Up Up Up Up Up Up Ins e"
[ "$status" -eq 0 ] || fail "the demo ended with $status on warnings"
has "grix CHECK_THINGS warns about $dir/out/newthings.dat (the game starts all the same):" ||
    fail "the warnings were not announced"
grep -q "^warning  outside-map  .*line 241, thing 238 at (1424, 2336), Imp (3001): stands in no sector" \
    "$dir/demo.out" || fail "the Imp outside the map was not named"
has "2 problems: 0 errors, 2 warnings." || fail "the count of problems is missing"
[ -s "$dir/out/E1M1NEW.WAD" ] || fail "no new WAD was written on warnings"
grep -qF -- "-file $dir/out/E1M1NEW.WAD -warp 1 1" "$dir/played" || fail "the game did not start on warnings"

# A thing of type 9999 stops the engine: an error, and no WAD, no game.
run_demo "t 5 9 9 9 9 Ins e"
[ "$status" -eq 1 ] || fail "the demo ended with $status on an error, not 1"
has "grix CHECK_THINGS finds errors in $dir/out/newthings.dat:" || fail "the error was not announced"
grep -q "^error    unknown-type .*type 9999 is not in the engine's table" "$dir/demo.out" ||
    fail "the unknown type was not named"
has "The engine would refuse this level: no new WAD, no game. Run molv on $dir/out/newthings.dat again to mend it." ||
    fail "the demo did not say why it stopped"
[ ! -e "$dir/out/E1M1NEW.WAD" ] || fail "a new WAD was written although the level has an error"
[ ! -e "$dir/played" ] || fail "the game started although the level has an error"
echo "the demo names warnings and plays, and stops on an error"
