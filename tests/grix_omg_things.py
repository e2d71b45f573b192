# SPDX-License-Identifier: GPL-2.0-or-later
# Prints the things of one level of a WAD as python3-omg reads them, one
# "x y angle type flags" line per thing: a reader of WADs that is not ours.
import sys

import omg

wad = omg.WAD(sys.argv[1])
for thing in omg.MapEditor(wad.maps[sys.argv[2]]).things:
    print(thing.x, thing.y, thing.angle, thing.type, thing.flags)
