// SPDX-License-Identifier: GPL-2.0-or-later
// The test of a place and of the one step that frees a thing, on a small map
// built here with walls, a low sector, a raised platform and lines that hold
// monsters or everything.
#include "grix/line_needs.h"
#include "grix/map_grid.h"
#include "grix/movement.h"
#include "things/things.h"
#include "wad/level_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Sector {
    int floor, ceiling;
};

// The front and back numbers index the sectors list given to UseMap, which makes the sidedefs
// itself. The flags are the map format's own: 1 blocks everything, 2 blocks monsters only.
struct Line {
    int start, end, flags, front, back;   // sectors, -1 for no back
};

// A map held by the test; levelMap points into it.
struct TestMap {
    // These arrays are the only storage behind levelMap, so a TestMap has to stay alive and
    // unchanged for as long as a test asks about the map.
    std::vector<int16_t> vertexX, vertexY, floor, ceiling;
    std::vector<uint16_t> start, end, flags, front, back, sideSector, special, tag, sectorTag;
};

// Everything is appended and sidedef numbers count from the arrays' present size, so the map must
// come in empty.
void UseMap(TestMap &map, const std::vector<std::pair<int, int>> &vertices, const std::vector<Line> &lines,
            const std::vector<Sector> &sectors)
{
    for (const auto &[x, y] : vertices) {
        map.vertexX.push_back(static_cast<int16_t>(x));
        map.vertexY.push_back(static_cast<int16_t>(y));
    }
    for (const Line &line : lines) {
        map.start.push_back(static_cast<uint16_t>(line.start));
        map.end.push_back(static_cast<uint16_t>(line.end));
        map.flags.push_back(static_cast<uint16_t>(line.flags));
        // A sidedef's number is the size of sideSector just before its sector is pushed, so each
        // number must be taken before its push. In UseRoom the four walls take sidedefs 0 to 3;
        // the fifth line then gets front 4 (sector 1) and back 5 (sector 0).
        map.front.push_back(static_cast<uint16_t>(map.sideSector.size()));
        map.sideSector.push_back(static_cast<uint16_t>(line.front));
        map.back.push_back(line.back < 0 ? 0xFFFF : static_cast<uint16_t>(map.sideSector.size()));
        if (line.back >= 0)
            map.sideSector.push_back(static_cast<uint16_t>(line.back));
        map.special.push_back(0);
        map.tag.push_back(0);
    }
    for (const Sector &sector : sectors) {
        map.floor.push_back(static_cast<int16_t>(sector.floor));
        map.ceiling.push_back(static_cast<int16_t>(sector.ceiling));
        map.sectorTag.push_back(0);
    }
    // The pointers are taken only after the last push_back, since a growing vector may move its
    // data and leave them dangling.
    levelMap = LevelMap{static_cast<int32_t>(map.vertexX.size()), map.vertexX.data(), map.vertexY.data(),
                        static_cast<int32_t>(map.start.size()), map.start.data(), map.end.data(),
                        map.flags.data(), map.front.data(), map.back.data(),
                        static_cast<int32_t>(map.sideSector.size()), map.sideSector.data(),
                        static_cast<int32_t>(sectors.size()), map.special.data(), map.tag.data(),
                        map.floor.data(), map.ceiling.data(), map.sectorTag.data()};
    BuildLineGrids();
}

// Sector 0 the room (0, 0) to (512, 512), floor 0, ceiling 128; sector 1 a
// low nook (384, 64) to (448, 128) of 40 units; sector 2 a platform (64, 320)
// to (192, 448) 64 high. An impassable line and a line that blocks monsters
// run across the room at y = 256 and x = 256 (two-sided, in sector 0), and a
// cross of two impassable lines stands at (300, 100).
void UseRoom(TestMap &map)
{
    // Each closed outline runs clockwise, which puts its inside on the right, the front side of a
    // line. That is why the nook's lines have sector 1 in front and the room, sector 0, behind.
    UseMap(map,
           {{0, 0}, {0, 512}, {512, 512}, {512, 0},
            {384, 64}, {384, 128}, {448, 128}, {448, 64},
            {64, 320}, {64, 448}, {192, 448}, {192, 320},
            {20, 256}, {120, 256}, {256, 20}, {256, 60},
            {268, 100}, {332, 100}, {300, 68}, {300, 132}},
           {{0, 1, 1, 0, -1}, {1, 2, 1, 0, -1}, {2, 3, 1, 0, -1}, {3, 0, 1, 0, -1},
            {4, 5, 0, 1, 0}, {5, 6, 0, 1, 0}, {6, 7, 0, 1, 0}, {7, 4, 0, 1, 0},
            {8, 9, 0, 2, 0}, {9, 10, 0, 2, 0}, {10, 11, 0, 2, 0}, {11, 8, 0, 2, 0},
            {12, 13, 1, 0, 0}, {14, 15, 2, 0, 0},
            {16, 17, 1, 0, 0}, {18, 19, 1, 0, 0}},
           {{0, 128}, {0, 40}, {64, 128}});
}

struct StuckCase {
    const char *what;
    // Unlike the rows of a thing file, these have no angle: type is at index 2 and flags at index
    // 3.
    std::vector<std::vector<int>> things;   // x, y, type, flags; the first is tested
    bool stuck;
    Hold hold;
};

// The depths are set against size and step. An imp has radius 20 and steps 8 units: from x = 15 it
// reaches 23 and is clear of the wall, from x = 2 only 10, still touching. The nook is wide enough
// for both monsters, but its 40 units of height are less than their 56. A drop beside a thing
// counts as no hold, and things sharing no skill bit, such as flags 1 and 4, never hold each
// other.
const StuckCase stuckCases[] = {
    {"an imp in the open", {{160, 160, 3001, 7}}, false, holdNone},
    {"an imp 5 units into a wall walks out", {{15, 160, 3001, 7}}, false, holdNone},
    {"an imp with its centre 2 units from a wall", {{2, 160, 3001, 7}}, true, holdWall},
    {"a player 14 units into a wall", {{2, 160, 1, 7}}, false, holdNone},
    {"a player on a cross of impassable lines", {{300, 100, 1, 7}}, true, holdWall},
    {"a cacodemon in a nook lower than itself", {{416, 96, 3005, 7}}, true, holdCeiling},
    {"an imp in the nook", {{416, 96, 3001, 7}}, true, holdCeiling},
    {"a turret on a platform over a drop", {{128, 384, 3001, 7}}, false, holdNone},
    {"an imp across the platform's edge", {{70, 384, 3001, 7}}, false, holdNone},
    {"two imps on one spot", {{160, 200, 3001, 7}, {160, 200, 3001, 7}}, true, holdThing},
    {"two imps on one spot, never in one game", {{160, 200, 3001, 1}, {160, 200, 3001, 4}}, false, holdNone},
    {"a barrel under a player", {{400, 400, 1, 7}, {400, 400, 2035, 7}}, true, holdThing},
    {"an imp on a line that blocks monsters", {{256, 40, 3001, 7}}, true, holdMonsterLine},
    {"a player on a line that blocks monsters", {{256, 40, 1, 7}}, false, holdNone},
    {"a demon that only an imp of skill 4 holds", {{160, 200, 3002, 7}, {160, 200, 3001, 4}}, true, holdThing},
};

class StuckRule : public testing::TestWithParam<StuckCase> {};

TEST_P(StuckRule, HeldOnlyWhenNoStepFreesIt)
{
    const StuckCase &c = GetParam();
    TestMap map;
    UseRoom(map);
    // Sized once at the start, so the addresses kept in pointers stay good while the loop fills
    // the elements.
    std::vector<Thing> things(c.things.size());
    std::vector<const Thing *> pointers;
    for (size_t i = 0; i < c.things.size(); ++i) {
        const std::vector<int> &row = c.things[i];
        things[i] = Thing{static_cast<int16_t>(row[0]), static_cast<int16_t>(row[1]), 0,
                          static_cast<int16_t>(row[2]), static_cast<int16_t>(row[3]), nullptr};
        pointers.push_back(&things[i]);
    }
    // The map must be in place by now, and the list must be handed over before TestStuck, which is
    // given only the mover and a place. The 0 passed to MoverOf below is the thing's index in this
    // list.
    PrepareMovementTest(pointers.data(), static_cast<int32_t>(pointers.size()));
    Mover mover;
    ASSERT_TRUE(MoverOf(pointers[0], 0, mover));
    StuckTest test = TestStuck(mover, things[0].x, things[0].y, SectorAt(things[0].x, things[0].y));
    EXPECT_EQ(test.games != 0, c.stuck);
    if (c.stuck) {
        // A thing held only by another thing can have holdNone as its start.hold while games is
        // not zero; that counts as holdThing here.
        EXPECT_EQ(test.start.hold == holdNone ? holdThing : test.start.hold, c.hold);
    }
}

// Tests are named by index because the descriptions contain spaces, which googletest does not
// accept in a test name.
INSTANTIATE_TEST_SUITE_P(Places, StuckRule, testing::ValuesIn(stuckCases),
                         [](const testing::TestParamInfo<StuckCase> &info) { return std::to_string(info.index); });

// The mask has three bits for single player and the same three, shifted up by 3, for co-operative
// play. The demon's flags 7 and the imp's 4 share only bit 4, giving 4 + 32 = 36. The imp is
// second in the list, hence firstThing 1.
TEST(StuckRule, OnlyTheGamesOfTheThingThatHoldsIt)
{
    TestMap map;
    UseRoom(map);
    Thing demon{160, 200, 0, 3002, 7, nullptr}, imp{160, 200, 0, 3001, 4, nullptr};
    const Thing *pointers[] = {&demon, &imp};
    PrepareMovementTest(pointers, 2);
    Mover mover;
    ASSERT_TRUE(MoverOf(&demon, 0, mover));
    StuckTest test = TestStuck(mover, demon.x, demon.y, SectorAt(demon.x, demon.y));
    EXPECT_EQ(test.games, 4 | 4 << 3);   // skills 4 and 5, alone and co-operative
    EXPECT_EQ(test.start.firstThing, 1);
}

// The listed types carry flags 7, so it is the type that rules them out. The imp at the end is of
// a type that moves, but with no skill bit it appears in no game.
TEST(StuckRule, ThingsThatNeverMoveHaveNoMover)
{
    Mover mover;
    for (int type : {2028, 2035, 72, 88, 89, 11, 2014}) {
        Thing thing{0, 0, 0, static_cast<int16_t>(type), 7, nullptr};
        EXPECT_FALSE(MoverOf(&thing, 0, mover)) << type;
    }
    Thing never{0, 0, 0, 3001, 0, nullptr};
    EXPECT_FALSE(MoverOf(&never, 0, mover));
}

// The last point lies outside the room's walls, where the answer is -1 rather than the nearest
// sector.
TEST(StuckRule, SectorOfAPoint)
{
    TestMap map;
    UseRoom(map);
    EXPECT_EQ(SectorAt(32, 32), 0);
    EXPECT_EQ(SectorAt(400, 100), 1);
    EXPECT_EQ(SectorAt(100, 400), 2);
    EXPECT_EQ(SectorAt(-40, 40), -1);
}

// Bit 1 stands for skills 1 and 2 together, bit 2 for skill 3, bit 4 for skills 4 and 5. So 0x1E
// splits into 6 for single player, skills 3 to 5, and 3 for co-operative play, skills 1 to 3. The
// two modes share one list of skills when their halves are equal, as in 0x24.
TEST(GameWords, EachMaskInWords)
{
    const struct {
        uint16_t games;
        const char *words;
    } cases[] = {
        {0x3F, "on skills 1 to 5 in single player and co-operative play"},
        {0x24, "on skills 4 and 5 in single player and co-operative play"},
        {0x38, "on skills 1 to 5 in co-operative play"},
        {0x05, "on skills 1, 2, 4 and 5 in single player"},
        {0x1E, "on skills 3 to 5 in single player and skills 1 to 3 in co-operative play"},
    };
    for (const auto &c : cases) {
        char text[128];
        DescribeGames(c.games, text, sizeof text);
        EXPECT_STREQ(text, c.words);
    }
}

}   // namespace
