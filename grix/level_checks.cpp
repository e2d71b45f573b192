// SPDX-License-Identifier: GPL-2.0-or-later
// The checks of a level that need its sectors: things that move but start
// held with no step that frees them, locked lines without their key, and
// teleporters without a destination.
#include "grix/level_checks.h"
#include "base/errors.h"
#include "things/things.h"
#include "grix/line_needs.h"
#include "grix/map_grid.h"
#include "grix/movement.h"
#include "grix/place_checks.h"
#include "grix/thing_check.h"
#include "wad/level_map.h"

#include <algorithm>
#include <cstdio>

constexpr uint16_t gamesPlayed = 0x3F;
constexpr int32_t tagCount = 65536;

// The tags that a linedef with a special acts on, and the sectors behind a
// door that opens where it is used. Set by PrepareStuckCheck; read by
// CheckStuck.
static bool *openedTags = nullptr;
static bool *openedSectors = nullptr;

// The sector of each placed thing and the test of where each that moves
// starts (games 0 for the others). Set by PrepareStuckCheck; read by
// PlacedSector and CheckStuck.
static int32_t *placedSectors = nullptr;
static StuckTest *stuckTests = nullptr;

static void TestPlacedThings(int32_t loaded);

static bool IsUsedDoor(uint16_t special)
{
    switch (special) {
    case 1:
    case 26:
    case 27:
    case 28:
    case 31:
    case 32:
    case 33:
    case 34:
    case 117:
    case 118:
        return true;
    default:
        return false;
    }
}

// A thing whose sector's ceiling a linedef may raise (a monster closet that
// opens, a door it waits in) only waits there; the engine lets it go once
// the ceiling rises.
static bool CeilingMayRise(int32_t sector)
{
    return sector >= 0 &&
           (openedSectors[sector] || (levelMap.sectorTag[sector] != 0 && openedTags[levelMap.sectorTag[sector]]));
}

// What holds the thing where it starts, in words.
static void DescribeHold(const PlaceTest &start, const Mover &mover, char *text, size_t size)
{
    switch (start.hold) {
    case holdWall:
        snprintf(text, size, "its square touches linedef %d, %s", start.linedef,
                 levelMap.linedefBack[start.linedef] >= levelMap.numSidedefs ? "a one-sided wall"
                                                                             : "an impassable line");
        break;
    case holdMonsterLine:
        snprintf(text, size, "its square touches linedef %d, a line that blocks monsters", start.linedef);
        break;
    case holdCeiling:
        snprintf(text, size, "the room of %d between floor and ceiling is less than its height of %d",
                 start.ceiling - start.floor, mover.height);
        break;
    default:
        snprintf(text, size, "its square overlaps that of thing %d (line %d)", start.firstThing,
                 thingLineNotes[start.firstThing].line);
        break;
    }
}

void PrepareStuckCheck(int32_t loaded)
{
    PrepareMovementTest(checkedThings, loaded);
    TestPlacedThings(loaded);
    const LevelMap &m = levelMap;
    openedTags = static_cast<bool *>(MustAlloc(sizeof(bool) * tagCount));
    openedSectors = static_cast<bool *>(MustAlloc(sizeof(bool) * static_cast<size_t>(m.numSectors + 1)));
    std::fill(openedTags, openedTags + tagCount, false);
    std::fill(openedSectors, openedSectors + m.numSectors + 1, false);
    for (int32_t linedef = 0; linedef < m.numLinedefs; ++linedef) {
        // A teleporter moves things, never a ceiling.
        if (m.linedefSpecial[linedef] == 0 || IsTeleporter(m.linedefSpecial[linedef]))
            continue;
        openedTags[m.linedefTag[linedef]] = true;
        int32_t back = SectorOfSide(m.linedefBack[linedef]);
        if (IsUsedDoor(m.linedefSpecial[linedef]) && back >= 0)
            openedSectors[back] = true;
    }
}

// A placed thing, copied so that the tests read it in their own order from
// one stretch of memory: the things themselves lie wherever they were
// allocated.
struct PlacedThing {
    int32_t index;
    Thing thing;
};

// The placed things, cell by cell of the line grid: a thing then looks at
// much the same linedefs, sectors and solid things as the one before it,
// which the cache still holds, where in the order of the file (at random
// over a large level) each would fetch them afresh.
static PlacedThing *PlacedInCellOrder(int32_t loaded, int32_t &placed)
{
    const CellGrid &grid = mapLineGrid;
    int32_t cells = grid.columns * grid.rows;
    int32_t *cellOf = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(std::max(loaded, 1))));
    int32_t *start = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(cells + 1)));
    std::fill(start, start + cells + 1, 0);
    for (int32_t i = 0; i < loaded; ++i) {
        const Thing *thing = checkedThings[i];
        int32_t column = std::clamp(GridColumn(grid, thing->x), 0, grid.columns - 1);
        int32_t row = std::clamp(GridRow(grid, thing->y), 0, grid.rows - 1);
        cellOf[i] = thing->type > 0 ? row * grid.columns + column : -1;
        if (cellOf[i] >= 0)
            ++start[cellOf[i] + 1];
    }
    for (int32_t cell = 0; cell < cells; ++cell)
        start[cell + 1] += start[cell];
    placed = start[cells];
    PlacedThing *order =
        static_cast<PlacedThing *>(MustAlloc(sizeof(PlacedThing) * static_cast<size_t>(std::max(placed, 1))));
    for (int32_t i = 0; i < loaded; ++i)
        if (cellOf[i] >= 0)
            order[start[cellOf[i]]++] = PlacedThing{i, *checkedThings[i]};
    return order;
}

static void TestPlacedThings(int32_t loaded)
{
    placedSectors = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(std::max(loaded, 1))));
    stuckTests = static_cast<StuckTest *>(MustAlloc(sizeof(StuckTest) * static_cast<size_t>(std::max(loaded, 1))));
    int32_t placed = 0;
    const PlacedThing *order = PlacedInCellOrder(loaded, placed);
    for (int32_t at = 0; at < placed; ++at) {
        int32_t index = order[at].index;
        const Thing &thing = order[at].thing;
        int32_t sector = SectorAt(thing.x, thing.y);
        Mover mover;
        StuckTest stuck{};
        if (MoverOf(&thing, index, mover))
            stuck = TestStuck(mover, thing.x, thing.y, sector);
        placedSectors[index] = sector;
        stuckTests[index] = stuck;
    }
}

int32_t PlacedSector(int32_t index)
{
    return placedSectors[index];
}

void CheckStuck(int32_t index)
{
    Mover mover;
    if (!MoverOf(checkedThings[index], index, mover))
        return;
    const StuckTest &stuck = stuckTests[index];
    if (stuck.games == 0 || (stuck.start.hold == holdCeiling && CeilingMayRise(stuck.start.ceilingSector)))
        return;
    char hold[96], games[96] = "";
    DescribeHold(stuck.start, mover, hold, sizeof hold);
    if (stuck.games != mover.games) {
        games[0] = ' ';
        DescribeGames(stuck.games, games + 1, sizeof games - 1);
    }
    AddProblem(false, "stuck", index, "%s, and no step of %d in any of the 8 directions frees it%s", hold, mover.speed,
               games);
}

void CheckLineNeeds(int32_t loaded)
{
    uint16_t keyGames[keyColours];
    FindKeyGames(checkedThings, loaded, keyGames);
    uint16_t *destinations = nullptr;
    const LevelMap &m = levelMap;
    for (int32_t linedef = 0; linedef < m.numLinedefs; ++linedef) {
        bool door;
        int colour = LockColour(m.linedefSpecial[linedef], door);
        char games[96];
        if (colour >= 0 && (keyGames[colour] & gamesPlayed) != gamesPlayed) {
            DescribeGames(gamesPlayed & ~keyGames[colour], games, sizeof games);
            AddProblem(true, "key-missing", -1, "linedef %d, a %s %s, opens with a %s key, and none appears %s",
                       linedef, KeyColourName(colour), door ? "locked door" : "locked switch", KeyColourName(colour),
                       games);
        }
        if (!IsTeleporter(m.linedefSpecial[linedef]))
            continue;
        if (destinations == nullptr)
            destinations = FindDestinationGames(checkedThings, loaded);
        uint16_t tag = m.linedefTag[linedef];
        if ((destinations[tag] & gamesPlayed) != gamesPlayed) {
            DescribeGames(gamesPlayed & ~destinations[tag], games, sizeof games);
            AddProblem(false, "teleport-no-destination", -1,
                       "linedef %d, a teleporter of tag %d, has no teleport destination in a sector of "
                       "its tag %s: it does nothing",
                       linedef, tag, games);
        }
    }
}
