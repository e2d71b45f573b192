#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Drives scripts/demo under Xvfb with xdotool: three Imps inserted and E
# reach the game with the new WAD; quitting without saving starts no game.
# Also checks that molv's window carries the program's icon.
#   demo_test.sh SOURCE_FOLDER PROGRAM_FOLDER
set -eu
source=${1:?usage: demo_test.sh SOURCE_FOLDER PROGRAM_FOLDER}
programs=${2:?usage: demo_test.sh SOURCE_FOLDER PROGRAM_FOLDER}
for tool in Xvfb xdotool xprop python3; do
    if ! command -v "$tool" > /dev/null; then
        echo "FAIL: $tool is missing (packages xvfb, xdotool, x11-utils, python3)"
        exit 1
    fi
done
dir=$(mktemp -d)
server=""
demo=""
cleanup()
{
    [ -z "$demo" ] || kill "$demo" 2> /dev/null || true
    [ -z "$server" ] || kill "$server" 2> /dev/null || true
    wait
    rm -rf "$dir"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $1"
    echo "--- the demo's output:"
    cat "$dir/demo.out" 2> /dev/null || true
    exit 1
}

# The tests' one X server helper names the display once a client gets
# through to it; its line comes through a named pipe, so that nothing here
# waits longer than the server takes.
mkfifo "$dir/server.out"
sh "$source/tests/support/x-server" "$dir" > "$dir/server.out" &
server=$!
DISPLAY=""
read -r DISPLAY < "$dir/server.out" || true
[ -n "$DISPLAY" ] || fail "no X server answered a client (its log is above)"
# The engine keeps its settings in HOME; sound goes nowhere.
HOME=$dir/home
SDL_AUDIODRIVER=dummy
MOLV_DEMO_PROGRAMS=$programs
MOLV_DEMO_OUT=$dir/out
export DISPLAY HOME SDL_AUDIODRIVER MOLV_DEMO_PROGRAMS MOLV_DEMO_OUT

# window_named PATTERN: the id of the first shown window whose name matches.
window_named()
{
    tries=0
    while [ "$tries" -lt 300 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
}

# type_keys WINDOW KEY...: types the keys into the window. The X server
# hands them over in order, and what they do is waited for by what the demo
# prints (output_has) or by its end.
type_keys()
{
    window=$1
    shift
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}

# output_has TEXT: waits until the demo's output holds the line TEXT.
output_has()
{
    tries=0
    while [ "$tries" -lt 300 ]; do
        grep -qxF -- "$1" "$dir/demo.out" && return 0
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

# The window's icon is the 128x128 PNG of the repository, pixel for pixel.
check_icon()
{
    xprop -id "$1" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | sed 's/^_NET_WM_ICON=//' > "$dir/icon.txt"
    python3 - "$source/data/icons/128x128/molv.png" "$dir/icon.txt" << 'CHECK' || fail "the window's icon is not the program's"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, idat, header = 8, b"", None
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b"IHDR":
        header = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    at += 12 + length
width, height, depth, colour = header[:4]
assert (depth, colour) == (8, 6), "the icon is not 8-bit RGBA"
raw = zlib.decompress(idat)
expected = [width, height]
for y in range(height):
    row = raw[y * (4 * width + 1):(y + 1) * (4 * width + 1)]
    assert row[0] == 0, "the drawing script writes unfiltered rows"
    for x in range(width):
        r, g, b, a = row[1 + 4 * x:5 + 4 * x]
        expected.append(a << 24 | r << 16 | g << 8 | b)
got = [int(value) for value in open(sys.argv[2]).read().replace(",", " ").split()]
if got != expected:
    print("window icon: %d values, the PNG gives %d; first values %s" % (len(got), len(expected), got[:4]))
    sys.exit(1)
CHECK
}

# Freedoom's E1M1: three Imps (T, 1 enemy, 3 Imp), each one step east of the
# last, then E; the game starts with the new WAD.
sh "$source/scripts/demo" > "$dir/demo.out" 2>&1 &
demo=$!
window=$(window_named '^molv - Thing Editor$')
[ -n "$window" ] || fail "molv's window did not open"
check_icon "$window"
type_keys "$window" t 1 3 Insert Right Insert Right Insert e
output_has "Writing level E1M1 with 241 things to \"$dir/out/E1M1NEW.WAD\"..." || fail "grix wrote no new WAD"
output_has "Check report of E1M1: $dir/out/E1M1NEW.html" || fail "the demo named no check report"
grep -q 'data-level="E1M1"' "$dir/out/E1M1NEW.html" || fail "the check report holds no page of E1M1"
[ -n "$(window_named 'Chocolate Doom')" ] || fail "the game's window did not open"
# The engine's own report of the files it loaded names the new WAD.
output_has " adding $dir/out/E1M1NEW.WAD" || fail "the game did not load the new WAD"
[ "$(ps -o comm= -p "$demo")" = chocolate-doom ] || fail "the game is not running"
kill "$demo"
wait "$demo" || true
demo=""

# Another level, left with Q and Y: no new WAD, no game.
sh "$source/scripts/demo" E2M4 > "$dir/demo.out" 2>&1 &
demo=$!
window=$(window_named '^molv - Thing Editor$')
[ -n "$window" ] || fail "molv's window did not open on E2M4"
type_keys "$window" q y
status=0
wait "$demo" || status=$?
demo=""
[ "$status" -eq 0 ] || fail "the demo ended with $status after quitting without saving"
grep -qxF "molv saved nothing (it was left without saving, nothing was changed, or every thing was deleted): no new WAD, no game." \
    "$dir/demo.out" || fail "the demo did not say that nothing was saved"
[ ! -e "$dir/out/E2M4NEW.WAD" ] || fail "a new WAD was written although nothing was saved"
! grep -q "W_Init" "$dir/demo.out" || fail "the game was started although nothing was saved"
echo "the demo reaches the game with the edited level, and stops when nothing was saved"
