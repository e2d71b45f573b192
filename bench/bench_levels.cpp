// SPDX-License-Identifier: GPL-2.0-or-later
// The levels the benchmarks draw: two of Freedoom's, read by the program's own WAD reader, and a synthetic worst case.
#include "bench/bench.h"
#include "catalogue/catalogue.h"
#include "base/errors.h"
#include "driver/settings.h"
#include "wad/wad.h"

#include <cstdio>
#include <cstdlib>

const char *const freedoomWad = "/usr/share/games/doom/freedoom1.wad";

BenchLevel freedoomE1M1;
BenchLevel freedoomE1M5;
BenchLevel syntheticLevel;

static void ReadFreedoomLevel(BenchLevel &level, int16_t game, int16_t mapNumber)
{
    runSettings.wadFileName = freedoomWad;
    runSettings.game = game;
    runSettings.level = mapNumber;
    OpenWad(freedoomWad);
    LoadLevelGeometry(game, mapNumber);
    const LevelGeometry &g = levelGeometry;
    level.vertexX.assign(g.vertexX, g.vertexX + g.numVertices);
    level.vertexY.assign(g.vertexY, g.vertexY + g.numVertices);
    level.linedefStart.assign(g.linedefStart, g.linedefStart + g.numLinedefs);
    level.linedefEnd.assign(g.linedefEnd, g.linedefEnd + g.numLinedefs);
    level.minX = g.minX;
    level.minY = g.minY;
    level.maxX = g.maxX;
    level.maxY = g.maxY;

    // The things straight from the THINGS lump, 10 bytes each: x, y, angle,
    // type, flags; the same values the extract file would carry.
    char marker[levelMarkerSize];
    LevelMarkerName(game, mapNumber, marker);
    LumpEntry *thingLump = FindLump(FindLump(lumpDirectory.firstLump, marker), "THINGS");
    if (thingLump == nullptr)
        ProgramError("no THINGS lump for %s", marker);
    SeekWad(thingLump->offset);
    level.things.resize(static_cast<size_t>(thingLump->size / 10));
    for (Thing &thing : level.things) {
        thing.x = static_cast<int16_t>(ReadWadShort());
        thing.y = static_cast<int16_t>(ReadWadShort());
        thing.angle = static_cast<int16_t>(ReadWadShort());
        thing.type = static_cast<int16_t>(ReadWadShort());
        thing.when = static_cast<int16_t>(ReadWadShort());
    }
    CloseWad();
    level.name = marker;
}

// A fixed pseudo-random sequence (splitmix64), so that the synthetic level
// and hence its frames are the same in every run and on every machine.
static uint64_t randomState = 0x6d6f6c76;   // written and read by NextRandom only

static uint64_t NextRandom()
{
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A whole number in [low, high].
static int RandomIn(int low, int high)
{
    return low + static_cast<int>(NextRandom() % static_cast<uint64_t>(high - low + 1));
}

static int16_t Clamp16(int v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The most linedefs and things a level can have, spread over the whole
// 16-bit map: closed rooms of 3 to 8 walls (each vertex shared by two
// linedefs, as in a real level), mostly 64 to 1024 units across with one in
// 32 a vast outdoor area up to 16384 units across, whose walls cross the
// screen at every scale and keep the clipper busy; things anywhere.
static void MakeSyntheticLevel(BenchLevel &level)
{
    constexpr int count = 32767;
    // Eight directions, ten units long, in whole numbers so that no floating
    // point can make two machines disagree on a vertex.
    static const int directionX[8] = {10, 7, 0, -7, -10, -7, 0, 7};
    static const int directionY[8] = {0, 7, 10, 7, 0, -7, -10, -7};
    level.name = "synthetic";
    while (static_cast<int>(level.linedefStart.size()) < count) {
        int left = count - static_cast<int>(level.linedefStart.size());
        int corners = RandomIn(3, 8);
        if (corners > left)
            corners = left;
        int centreX = RandomIn(-32768, 32767);
        int centreY = RandomIn(-32768, 32767);
        int radius = RandomIn(0, 31) == 0 ? RandomIn(4096, 16384) : RandomIn(64, 1024);
        auto first = static_cast<uint16_t>(level.vertexX.size());
        for (int j = 0; j < corners; ++j) {
            int direction = j * 8 / corners;
            int reach = radius * RandomIn(70, 100) / 100;
            level.vertexX.push_back(Clamp16(centreX + directionX[direction] * reach / 10));
            level.vertexY.push_back(Clamp16(centreY + directionY[direction] * reach / 10));
        }
        for (int j = 0; j < corners; ++j) {
            level.linedefStart.push_back(static_cast<uint16_t>(first + j));
            level.linedefEnd.push_back(static_cast<uint16_t>(first + (j + 1) % corners));
        }
    }
    static const int16_t types[8] = {1, 3001, 2011, 35, 9, 2014, 3004, 48};
    level.things.resize(count);
    for (Thing &thing : level.things) {
        thing.x = static_cast<int16_t>(RandomIn(-32768, 32767));
        thing.y = static_cast<int16_t>(RandomIn(-32768, 32767));
        thing.angle = static_cast<int16_t>(45 * RandomIn(0, 7));
        thing.type = types[RandomIn(0, 7)];
        thing.when = 7;
    }
    level.minX = level.minY = level.maxX = level.maxY = 0;
    for (size_t i = 0; i < level.vertexX.size(); ++i) {
        if (level.vertexX[i] < level.minX) level.minX = level.vertexX[i];
        if (level.vertexX[i] > level.maxX) level.maxX = level.vertexX[i];
        if (level.vertexY[i] < level.minY) level.minY = level.vertexY[i];
        if (level.vertexY[i] > level.maxY) level.maxY = level.vertexY[i];
    }
}

// The things as plain arrays for SDL's reference, made once before any
// timing. The reference thus no longer picks each marker's colour as it
// draws; a few comparisons a thing, against the cost of two SDL lines.
static void MakeMarkers(BenchLevel &level)
{
    level.markers.clear();
    for (const Thing &thing : level.things)
        level.markers.push_back({thing.x, thing.y, static_cast<uint8_t>(ThingMarkerColour(thing.type))});
}

void LoadBenchLevels()
{
    FILE *probe = fopen(freedoomWad, "rb");
    if (probe == nullptr) {
        fprintf(stderr, "molv-bench: %s is missing (Debian's freedoom package)\n", freedoomWad);
        exit(2);
    }
    fclose(probe);
    ReadFreedoomLevel(freedoomE1M1, 1, 1);
    ReadFreedoomLevel(freedoomE1M5, 1, 5);
    MakeSyntheticLevel(syntheticLevel);
    for (BenchLevel *level : {&freedoomE1M1, &freedoomE1M5, &syntheticLevel})
        MakeMarkers(*level);
    // The blocks of the program's loader are copied out; give them back so
    // that the file benchmarks may free theirs at will.
    ReleaseAllBlocks();
    lumpDirectory.firstLump = nullptr;
    levelGeometry = LevelGeometry{};
}

void UseLevel(BenchLevel &level)
{
    LevelGeometry &g = levelGeometry;
    g.vertexX = level.vertexX.data();
    g.vertexY = level.vertexY.data();
    g.linedefStart = level.linedefStart.data();
    g.linedefEnd = level.linedefEnd.data();
    g.numVertices = static_cast<int32_t>(level.vertexX.size());
    g.numLinedefs = static_cast<int32_t>(level.linedefStart.size());
    g.minX = level.minX;
    g.minY = level.minY;
    g.maxX = level.maxX;
    g.maxY = level.maxY;
    thingList.head = nullptr;
    thingList.tail = nullptr;
    for (Thing &thing : level.things)
        AppendThing(&thing);
    thingList.count = static_cast<int16_t>(level.things.size());
}

int16_t CentreX(const BenchLevel &level)
{
    return static_cast<int16_t>((level.minX + level.maxX) / 2);
}

int16_t CentreY(const BenchLevel &level)
{
    return static_cast<int16_t>((level.minY + level.maxY) / 2);
}
