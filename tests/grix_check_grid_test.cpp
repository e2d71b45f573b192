// SPDX-License-Identifier: GPL-2.0-or-later
// grix's grids of linedefs and things against the plain scans of every linedef and pair: the same sector for every ray, the same wall for every square, the same overlaps, on random maps and on Freedoom's levels.
#include "bench/check_reference.h"
#include "base/errors.h"
#include "tests/support/wad_fixture.h"
#include "grix/map_grid.h"
#include "grix/place_checks.h"
#include "grix/thing_check.h"
#include "things/things.h"
#include "wad/level_lumps.h"
#include "wad/level_map.h"
#include "wad/wad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A map held by the test; levelMap points into it.
struct TestMap {
    std::vector<int16_t> vertexX, vertexY;
    std::vector<uint16_t> start, end, flags, front, back, sector;
    int32_t sectors = 0;
};

void UseMap(TestMap &map)
{
    levelMap = LevelMap{static_cast<int32_t>(map.vertexX.size()), map.vertexX.data(), map.vertexY.data(),
                        static_cast<int32_t>(map.start.size()), map.start.data(), map.end.data(),
                        map.flags.data(), map.front.data(), map.back.data(),
                        static_cast<int32_t>(map.sector.size()), map.sector.data(), map.sectors};
}

// How a random map is drawn: where its vertexes lie and how its linedefs
// join them.
struct MapShape {
    const char *name;
    int lines;
    int low, high;          // the range of the coordinates
    bool lattice;           // coordinates near multiples of 128, where cells meet
    bool straight;          // most linedefs run along an axis, some have no length
};

const MapShape mapShapes[] = {
    {"no linedef", 0, 0, 0, false, false},
    {"one linedef", 1, -300, 300, false, false},
    {"small room", 60, 0, 400, false, true},
    {"lattice", 400, -1024, 1024, true, true},
    {"long lines across the whole map", 300, -32768, 32767, false, false},
    {"many short lines", 3000, -2000, 2000, true, false},
};

int16_t Coordinate(std::mt19937 &random, const MapShape &shape)
{
    int value = std::uniform_int_distribution<int>(shape.low, shape.high)(random);
    if (shape.lattice && random() % 2 == 0)
        value = value / 128 * 128 + static_cast<int>(random() % 3) - 1;
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// Linedefs between random vertexes, some naming no vertex, no sidedef or a
// sidedef of no sector, some impassable, short ones near their start.
TestMap RandomMap(const MapShape &shape, unsigned seed)
{
    std::mt19937 random(seed);
    TestMap map;
    int vertices = std::max(2, shape.lines);
    for (int i = 0; i < vertices; ++i) {
        map.vertexX.push_back(Coordinate(random, shape));
        map.vertexY.push_back(Coordinate(random, shape));
    }
    for (int i = 0; i < shape.lines; ++i) {
        uint16_t a = static_cast<uint16_t>(random() % vertices), b = static_cast<uint16_t>(random() % vertices);
        if (shape.straight && random() % 4 != 0) {
            // Along an axis from a vertex of its own, or of no length.
            map.vertexX.push_back(random() % 2 == 0 ? map.vertexX[a] : Coordinate(random, shape));
            map.vertexY.push_back(map.vertexX.back() == map.vertexX[a] && random() % 5 != 0
                                      ? Coordinate(random, shape)
                                      : map.vertexY[a]);
            b = static_cast<uint16_t>(map.vertexX.size() - 1);
        } else if (shape.high - shape.low > 10000 && random() % 2 == 0) {
            map.vertexX.push_back(static_cast<int16_t>(map.vertexX[a] + static_cast<int>(random() % 200) - 100));
            map.vertexY.push_back(static_cast<int16_t>(map.vertexY[a] + static_cast<int>(random() % 200) - 100));
            b = static_cast<uint16_t>(map.vertexX.size() - 1);
        }
        if (random() % 40 == 0)
            b = static_cast<uint16_t>(60000);
        map.start.push_back(a);
        map.end.push_back(b);
        map.flags.push_back(static_cast<uint16_t>(random() % 4));
        map.front.push_back(static_cast<uint16_t>(random() % 30 == 0 ? 0xFFFF : random() % 40));
        map.back.push_back(static_cast<uint16_t>(random() % 3 == 0 ? 0xFFFF : random() % 44));
    }
    for (int i = 0; i < 40; ++i)
        map.sector.push_back(static_cast<uint16_t>(random() % 34));
    map.sectors = 30;
    return map;
}

// Points to ask about: random ones over the map and beyond it, the
// vertexes and their neighbours, the corners of cells and of the 16-bit map.
std::vector<std::pair<int16_t, int16_t>> QueryPoints(std::mt19937 &random, int low, int high, int count)
{
    std::vector<std::pair<int16_t, int16_t>> points;
    std::uniform_int_distribution<int> coordinate(std::max(low - 300, -32768), std::min(high + 300, 32767));
    auto clamp = [](int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); };
    for (int i = 0; i < count; ++i)
        points.push_back({clamp(coordinate(random)), clamp(coordinate(random))});
    for (int i = 0; i < count / 2 && levelMap.numVertices > 0; ++i) {
        int32_t vertex = static_cast<int32_t>(random() % levelMap.numVertices);
        points.push_back({clamp(levelMap.vertexX[vertex] + static_cast<int>(random() % 3) - 1),
                          clamp(levelMap.vertexY[vertex] + static_cast<int>(random() % 3) - 1)});
    }
    for (int i = 0; i < count / 2; ++i) {
        int cellX = mapLineGrid.originX + mapLineGrid.cellSize * static_cast<int>(random() % 8);
        int cellY = mapLineGrid.originY + mapLineGrid.cellSize * static_cast<int>(random() % 8);
        points.push_back({clamp(cellX + static_cast<int>(random() % 3) - 1),
                          clamp(cellY + static_cast<int>(random() % 3) - 1)});
    }
    for (int16_t x : {int16_t{-32768}, int16_t{32767}})
        for (int16_t y : {int16_t{-32768}, int16_t{0}, int16_t{32767}})
            points.push_back({x, y});
    return points;
}

// Every ray and a square of each radius the engine's solid things have,
// at every point, as the plain scan answers.
void ExpectSamePlaces(const std::vector<std::pair<int16_t, int16_t>> &points)
{
    int differences = 0;
    for (const auto &[x, y] : points) {
        for (int quarterTurns = 0; quarterTurns < 4; ++quarterTurns) {
            int32_t expected = ReferenceSectorAlongRay(x, y, quarterTurns);
            int32_t found = SectorAlongRay(x, y, quarterTurns);
            if (found != expected && ++differences <= 5)
                ADD_FAILURE() << "ray " << quarterTurns << " from (" << x << ", " << y << "): sector " << found
                              << ", the scan finds " << expected;
        }
        for (int32_t radius : {16, 20, 24, 31, 64, 128}) {
            int32_t expected = ReferenceWallCrossed(x, y, radius);
            int32_t found = WallCrossed(x, y, radius);
            if (found != expected && ++differences <= 5)
                ADD_FAILURE() << "square " << radius << " at (" << x << ", " << y << "): linedef " << found
                              << ", the scan finds " << expected;
        }
    }
    EXPECT_EQ(differences, 0);
}

// Solid and non-solid types of every radius, starts of all kinds.
const int16_t thingTypes[] = {1, 2, 3, 4, 11, 11, 11, 7, 16, 3003, 3004, 9, 3001, 58, 3005, 2035, 48,
                              25, 30, 44, 2011, 2007, 0, -3, 9999, 64};

// count random things over [low, high], many of them on the same few
// places, with random skills and multiplayer bits.
std::vector<Thing> RandomThings(std::mt19937 &random, int count, int low, int high)
{
    std::vector<Thing> things;
    std::uniform_int_distribution<int> coordinate(low, high);
    for (int i = 0; i < count; ++i) {
        int x = coordinate(random), y = coordinate(random);
        if (random() % 3 == 0 && !things.empty()) {
            const Thing &near = things[random() % things.size()];
            x = std::clamp(near.x + static_cast<int>(random() % 300) - 150, -32768, 32767);
            y = std::clamp(near.y + static_cast<int>(random() % 300) - 150, -32768, 32767);
        }
        things.push_back(Thing{static_cast<int16_t>(x), static_cast<int16_t>(y), 0,
                               thingTypes[random() % std::size(thingTypes)], static_cast<int16_t>(random() % 32),
                               nullptr});
    }
    return things;
}

void ExpectSameOverlaps(const std::vector<Thing> &things)
{
    std::vector<const Thing *> pointers;
    for (const Thing &thing : things)
        pointers.push_back(&thing);
    checkedThings = pointers.data();
    int32_t count = static_cast<int32_t>(things.size());
    std::vector<int32_t> first(things.size()), overlaps(things.size());
    std::vector<int32_t> expectedFirst(things.size()), expectedOverlaps(things.size());
    FindOverlaps(count, first.data(), overlaps.data());
    ReferenceFindOverlaps(count, expectedFirst.data(), expectedOverlaps.data());
    checkedThings = nullptr;
    EXPECT_EQ(first, expectedFirst);
    EXPECT_EQ(overlaps, expectedOverlaps);
    // Not a vacuous comparison: the fixtures have overlaps.
    if (count >= 500) {
        EXPECT_GT(std::count_if(overlaps.begin(), overlaps.end(), [](int32_t n) { return n > 0; }), 0);
    }
}

TEST(GrixCheckGrid, RandomMapsGiveTheSectorsAndWallsOfTheScan)
{
    for (const MapShape &shape : mapShapes) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(shape.name) + ", seed " + std::to_string(seed));
            TestMap map = RandomMap(shape, seed);
            UseMap(map);
            BuildLineGrids();
            std::mt19937 random(seed + 100);
            ExpectSamePlaces(QueryPoints(random, shape.low, shape.high, 300));
            ReleaseAllBlocks();
        }
    }
}

TEST(GrixCheckGrid, RandomThingsGiveTheOverlapsOfTheScan)
{
    struct Spread {
        const char *name;
        int count, low, high;
    };
    const Spread spreads[] = {
        {"one thing", 1, 0, 0},
        {"all on one place", 50, 100, 100},
        {"a room", 800, -500, 500},
        {"a level", 5000, -4000, 4000},
        {"the whole map", 3000, -32768, 32767},
    };
    for (const Spread &spread : spreads) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(spread.name) + ", seed " + std::to_string(seed));
            std::mt19937 random(seed);
            ExpectSameOverlaps(RandomThings(random, spread.count, spread.low, spread.high));
            ReleaseAllBlocks();
        }
    }
}

TEST(GrixCheckGrid, FreedoomLevelsGiveTheAnswersOfTheScan)
{
    const std::string iwad = FreedoomWad();
    ASSERT_FALSE(iwad.empty()) << "freedoom1.wad is not installed";
    for (int game = 1; game <= 3; ++game) {
        for (int level = 1; level <= 9; ++level) {
            SCOPED_TRACE("E" + std::to_string(game) + "M" + std::to_string(level));
            OpenWad(iwad.c_str());
            FindLevelLumps(static_cast<int16_t>(game), static_cast<int16_t>(level), iwad.c_str());
            LoadMapLumps();
            CloseWad();
            LoadLevelMap();
            BuildLineGrids();
            auto [minX, maxX] = std::minmax_element(levelMap.vertexX, levelMap.vertexX + levelMap.numVertices);
            auto [minY, maxY] = std::minmax_element(levelMap.vertexY, levelMap.vertexY + levelMap.numVertices);
            int low = std::min(*minX, *minY), high = std::max(*maxX, *maxY);
            std::mt19937 random(static_cast<unsigned>(10 * game + level));
            ExpectSamePlaces(QueryPoints(random, low, high, 200));
            ExpectSameOverlaps(RandomThings(random, 3000, low, high));
            ReleaseAllBlocks();
            lumpDirectory.firstLump = nullptr;
        }
    }
}

} // namespace
