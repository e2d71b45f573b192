# SPDX-License-Identifier: GPL-2.0-or-later
# What the tests of grix's HTML report and its benchmark build on: thing
# files, the level's linedefs as a WAD holds them, which things a game
# shows, and the largest level a thing file can hold.
import os
import struct
import subprocess

FREEDOOM1 = "/usr/share/games/doom/freedoom1.wad"
FREEDOOM2 = "/usr/share/games/doom/freedoom2.wad"

# The keys: the engine spawns them in no deathmatch game.
NOT_IN_DEATHMATCH = {5, 6, 13, 38, 39, 40}

GAMES = ["single-%d" % s for s in range(1, 6)] + ["coop-%d" % s for s in range(1, 6)] + ["deathmatch"]


def write_thing_file(path, things):
    with open(path, "wb") as out:
        out.write(b"VNH - THINGS\r\n%d\r\n" % len(things))
        for thing in things:
            out.write(b"%5d %5d %5d %5d %5d\r\n" % tuple(thing))
        out.write(b"END\r\n")


def read_thing_file(path):
    lines = open(path, "rb").read().decode().splitlines()
    return [[int(v) for v in line.split()] for line in lines[2:2 + int(lines[1])]]


def run_grix(grix, *arguments):
    return subprocess.run([grix] + list(arguments), capture_output=True, text=True, timeout=120)


def wad_lumps(path):
    """The directory of a WAD: (name, bytes) in order."""
    data = open(path, "rb").read()
    count, offset = struct.unpack_from("<ii", data, 4)
    lumps = []
    for i in range(count):
        at, size, name = struct.unpack_from("<ii8s", data, offset + 16 * i)
        lumps.append((name.rstrip(b"\0").decode(), data[at:at + size]))
    return lumps


def level_lines(path, level):
    """The level's linedefs as ((x1, y1), (x2, y2), two-sided)."""
    lumps = wad_lumps(path)
    start = [name for name, _ in lumps].index(level)
    found = {}
    for name, data in lumps[start + 1:start + 11]:
        found.setdefault(name, data)
    vertexes = [struct.unpack_from("<hh", found["VERTEXES"], i) for i in range(0, len(found["VERTEXES"]), 4)]
    sides = len(found["SIDEDEFS"]) // 30
    lines = []
    for i in range(0, len(found["LINEDEFS"]), 14):
        v1, v2, _, _, _, _, back = struct.unpack_from("<HHHHHHH", found["LINEDEFS"], i)
        lines.append((vertexes[v1], vertexes[v2], back < sides))
    return lines


def shown_in(thing, game):
    """Whether the engine spawns the thing (x, y, angle, type, flags) in the game."""
    _, _, _, kind, flags = thing
    if kind <= 0:
        return False
    if game == "deathmatch":
        mode, skill = "deathmatch", 3
    else:
        mode, skill = game.split("-")[0], int(game.split("-")[1])
    if kind in (1, 2, 3, 4):
        return mode == "coop" or (mode == "single" and kind == 1)
    if kind == 11:
        return mode == "deathmatch"
    bit = 1 if skill <= 2 else 2 if skill == 3 else 4
    if flags & bit == 0:
        return False
    if mode == "single" and flags & 16:
        return False
    return not (mode == "deathmatch" and kind in NOT_IN_DEATHMATCH)


def e1m1_with_problems(grix, folder):
    """Freedoom's E1M1 with three more things that the checks report: a type
    of no table on skills 1 to 5, a stimpack outside the map, and an Imp on
    no skill. Returns the thing file."""
    path = os.path.join(folder, "things.dat")
    result = run_grix(grix, FREEDOOM1, "EXTRACT_THINGS", "1", "1", path)
    assert result.returncode == 0, result.stdout
    things = read_thing_file(path) + [[1056, -3400, 0, 9999, 7], [-4000, 4000, 0, 2011, 7],
                                      [1100, -3500, 90, 3001, 0]]
    write_thing_file(path, things)
    return path


def three_levels(grix, folder):
    """A WAD of Freedoom's E1M1 (with the problem things of
    e1m1_with_problems), E1M2 and E1M3. Returns (wad, {level: things})."""
    lumps = wad_lumps(FREEDOOM1)
    names = [name for name, _ in lumps]
    things = {"E1M1": read_thing_file(e1m1_with_problems(grix, folder))}
    chosen = []
    for level in ("E1M1", "E1M2", "E1M3"):
        start = names.index(level)
        for name, data in lumps[start:start + 11]:
            if name == "THINGS" and level in things:
                data = b"".join(struct.pack("<hhhhh", *t) for t in things[level])
            elif name == "THINGS":
                things[level] = [list(struct.unpack_from("<hhhhh", data, i)) for i in range(0, len(data), 10)]
            chosen.append((name, data))
    wad = os.path.join(folder, "levels.wad")
    _wad(wad, chosen)
    return wad, things


def _wad(path, lumps):
    directory, data = b"", b""
    for name, body in lumps:
        directory += struct.pack("<ii8s", 12 + len(data), len(body), name.encode())
        data += body
    with open(path, "wb") as out:
        out.write(b"IWAD" + struct.pack("<ii", len(lumps), 12 + len(data)) + data + directory)


def largest_level(folder):
    """A WAD whose E1M1 is a room of 8192 units split into four sectors, and a
    thing file of 32,767 things in a grid over it: monsters, pickups and
    decorations on every skill pattern, the starts, and a few problems.
    Returns (wad, thing file)."""
    side = 8192
    vertexes = [(0, 0), (0, side), (side, side), (side, 0), (side // 2, 0), (side // 2, side),
                (0, side // 2), (side, side // 2)]
    # The walls, their fronts facing in; then two two-sided lines across.
    linedefs = [(0, 1, 1, 0, 0xFFFF), (1, 2, 1, 1, 0xFFFF), (2, 3, 1, 2, 0xFFFF), (3, 0, 1, 3, 0xFFFF),
                (4, 5, 4, 4, 5), (6, 7, 4, 6, 7)]
    sidedef = struct.pack("<hh8s8s8sH", 0, 0, b"-", b"-", b"STARTAN3", 0)
    things = [[64 + 40 * p, 64, 90, p + 1, 7] for p in range(4)]
    things += [[64 + 40 * d, 160, 0, 11, 7] for d in range(4, 8)]
    kinds = [3001, 3004, 9, 2007, 2008, 2011, 2014, 2015, 2035, 3002, 2048, 2046, 2012, 48]
    flags = [7, 7, 1, 2, 4, 6, 3, 23, 7]
    count = 32767
    columns = 184
    at = 0
    while len(things) < count:
        column, row = at % columns, at // columns
        at += 1
        x, y = 100 + 44 * column, 260 + 44 * row
        if y > side - 40:
            raise AssertionError("the grid does not fit the room")
        things.append([x, y, 45 * (at % 8), kinds[at % len(kinds)], flags[at % len(flags)]])
    for i in range(1000, count, 4000):
        things[i][3] = 9999     # unknown types: errors
    wad = os.path.join(folder, "largest.wad")
    _wad(wad, [("E1M1", b""),
               ("THINGS", b"".join(struct.pack("<hhhhh", *t) for t in things)),
               ("LINEDEFS", b"".join(struct.pack("<HHHHHHH", a, b, f, 0, 0, s, k) for a, b, f, s, k in linedefs)),
               ("SIDEDEFS", sidedef * 8),
               ("VERTEXES", b"".join(struct.pack("<hh", *v) for v in vertexes)),
               # 128 high: the checks hold the things of a sector with no room.
               ("SECTORS", (struct.pack("<hh", 0, 128) + bytes(22)) * 4)])
    thing_file = os.path.join(folder, "largest.dat")
    write_thing_file(thing_file, things)
    return wad, thing_file
