// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's test of a place for a thing that moves, and the one step that
// frees a thing which starts where it may not stand.
#include "grix/movement.h"
#include "base/errors.h"
#include "grix/map_grid.h"
#include "grix/place_checks.h"
#include "wad/layout.h"
#include "wad/level_map.h"

#include <algorithm>
#include <cstdlib>

// A linedef as the tests of a mover's squares read it.
struct NearLine {
    int32_t linedef;
    int64_t left, right, bottom, top;   // its box, in 16.16
    int64_t x1, y1;                     // its start, in 16.16
    int64_t dx, dy;                     // from start to end, in whole units
    int32_t front, back;                // the sectors of its sides
    bool wall;                          // one-sided, impassable or of no sector
    bool blocksMonsters;
};

// The linedefs that a mover's start and steps may touch, each once,
// gathered for each mover by GatherNearLines and read by TestLines; records
// holds every linedef of the level as they read it, made once by
// PrepareMovementTest, and seen for each linedef the gathering that last
// took it.
struct NearLines {
    int32_t count;
    const NearLine **lines;
    NearLine *records;
    uint32_t *seen;
    uint32_t gathering;
};

static NearLines nearLines;

constexpr int64_t diagonal = 47000;   // the engine's step on each axis of a diagonal, per unit of speed
constexpr int32_t maxStep = 24;

static NearLine NearLineOf(int32_t linedef);

template <typename T> static T *Values(int32_t count)
{
    return static_cast<T *>(MustAlloc(sizeof(T) * static_cast<size_t>(std::max(count, 1))));
}

void PrepareMovementTest(const Thing *const *things, int32_t count)
{
    nearLines = NearLines{0, Values<const NearLine *>(levelMap.numLinedefs), Values<NearLine>(levelMap.numLinedefs),
                          Values<uint32_t>(levelMap.numLinedefs), 0};
    // A linedef whose vertexes the level does not hold is in no cell of the
    // grid, so no mover meets it; its record stays empty and unread.
    for (int32_t linedef = 0; linedef < levelMap.numLinedefs; ++linedef)
        nearLines.records[linedef] = IsMapLinedef(linedef) ? NearLineOf(linedef) : NearLine{};
    std::fill(nearLines.seen, nearLines.seen + std::max(levelMap.numLinedefs, 1), 0u);
    BuildSolidThings(things, count);
}

// The engine's side of a point (16.16) against a linedef: 0 in front, 1
// behind or on it.
static int PointSide(int64_t x, int64_t y, int64_t x1, int64_t y1, int64_t dx, int64_t dy)
{
    int64_t left = dy * (x - x1), right = (y - y1) * dx;
    return right < left ? 0 : 1;
}

// The engine's test of a box against a linedef: the box must reach into the
// linedef's own box, and then its corners must not all lie on one side.
static bool BoxTouchesLine(int64_t left, int64_t right, int64_t bottom, int64_t top, const NearLine &line)
{
    if (right <= line.left || left >= line.right || top <= line.bottom || bottom >= line.top)
        return false;
    if (line.dx == 0 || line.dy == 0)
        return true;   // within an axis linedef's box the square lies across it
    int p1, p2;
    if ((line.dx > 0) == (line.dy > 0)) {
        p1 = PointSide(left, top, line.x1, line.y1, line.dx, line.dy);
        p2 = PointSide(right, bottom, line.x1, line.y1, line.dx, line.dy);
    } else {
        p1 = PointSide(right, top, line.x1, line.y1, line.dx, line.dy);
        p2 = PointSide(left, bottom, line.x1, line.y1, line.dx, line.dy);
    }
    return p1 != p2;
}

static int32_t FloorUnits(int64_t fixed)
{
    return static_cast<int32_t>(fixed >= 0 ? fixed / fracUnit : -((-fixed + fracUnit - 1) / fracUnit));
}

// One step of a mover from a whole point to a point in 16.16, the linedefs
// its way crosses (2 stands for more, or for one it only touches) and the
// sector beyond the one it crosses.
struct Step {
    int64_t fromX, fromY;
    int64_t toX, toY;
    int crossings;
    int32_t beyond;
};

static int Sign(int64_t value)
{
    return (value > 0) - (value < 0);
}

// Counts a linedef the step's way meets. One crossed outright leads into the
// sector of the side the step ends on (its back lies to the left of the way
// from start to end); one only touched counts as more, so that the step then
// looks its sector up afresh. Every product stays within 64 bits: the step
// is short and the linedef's deltas are whole units.
static void CountCrossing(Step &step, const NearLine &line)
{
    int64_t x1 = line.x1, y1 = line.y1, dx = line.dx, dy = line.dy;
    int from = Sign(dx * (step.fromY - y1) - dy * (step.fromX - x1));
    int to = Sign(dx * (step.toY - y1) - dy * (step.toX - x1));
    if (from * to > 0)
        return;
    int64_t sx = step.toX - step.fromX, sy = step.toY - step.fromY;
    int start = Sign(sx * ((y1 - step.fromY) >> 16) - sy * ((x1 - step.fromX) >> 16));
    int end = Sign(sx * ((y1 + dy * fracUnit - step.fromY) >> 16) - sy * ((x1 + dx * fracUnit - step.fromX) >> 16));
    if (start * end > 0)
        return;
    if (from * to < 0 && start * end < 0) {
        ++step.crossings;
        step.beyond = to > 0 ? line.back : line.front;
    } else {
        step.crossings = 2;
    }
}

// A linedef that holds the mover outright, or else narrows the opening; and
// for a step, the linedefs its way meets. A step shorter than the
// mover's radius runs within the square, so every linedef it meets is among
// those the square touches; a step as long (the player's) may leave from the
// square's edge, and is taken to meet one.
static void TestLines(const Mover &mover, int64_t left, int64_t right, int64_t bottom, int64_t top, PlaceTest &place,
                      Step *step)
{
    const LevelMap &m = levelMap;
    for (int32_t at = 0; at < nearLines.count; ++at) {
        const NearLine &line = *nearLines.lines[at];
        if (!BoxTouchesLine(left, right, bottom, top, line))
            continue;
        if (line.wall || (mover.monster && line.blocksMonsters)) {
            place.hold = line.wall ? holdWall : holdMonsterLine;
            place.linedef = line.linedef;
            return;
        }
        if (step != nullptr && step->crossings < 2)
            CountCrossing(*step, line);
        int32_t lower = m.sectorCeiling[line.front] <= m.sectorCeiling[line.back] ? line.front : line.back;
        if (m.sectorCeiling[lower] < place.ceiling) {
            place.ceiling = m.sectorCeiling[lower];
            place.ceilingSector = lower;
        }
        int32_t frontFloor = m.sectorFloor[line.front], backFloor = m.sectorFloor[line.back];
        place.floor = std::max({place.floor, frontFloor, backFloor});
        place.dropoff = std::min({place.dropoff, frontFloor, backFloor});
    }
}

// What the tests of a mover's squares read of a linedef, once per mover.
static NearLine NearLineOf(int32_t linedef)
{
    const LevelMap &m = levelMap;
    int64_t x1 = m.vertexX[m.linedefStart[linedef]], y1 = m.vertexY[m.linedefStart[linedef]];
    int64_t x2 = m.vertexX[m.linedefEnd[linedef]], y2 = m.vertexY[m.linedefEnd[linedef]];
    NearLine line{linedef,
                  std::min(x1, x2) * fracUnit,
                  std::max(x1, x2) * fracUnit,
                  std::min(y1, y2) * fracUnit,
                  std::max(y1, y2) * fracUnit,
                  x1 * fracUnit,
                  y1 * fracUnit,
                  x2 - x1,
                  y2 - y1,
                  SectorOfSide(m.linedefFront[linedef]),
                  SectorOfSide(m.linedefBack[linedef]),
                  false,
                  (m.linedefFlags[linedef] & linedefBlocksMonsters) != 0};
    line.wall = line.front < 0 || line.back < 0 || IsWallLinedef(linedef);
    return line;
}

// The linedefs of the cells within reach of the point, each once, so that
// the nine squares a mover is tested at look at them alone; of those, a
// linedef whose box lies beyond the box that holds all nine squares can
// touch none of them and is left out.
static void GatherNearLines(int32_t x, int32_t y, int32_t reach, const Mover &mover)
{
    int64_t span = int64_t{mover.radius + mover.speed} * fracUnit;
    int64_t left = x * fracUnit - span, right = x * fracUnit + span;
    int64_t bottom = y * fracUnit - span, top = y * fracUnit + span;
    const CellGrid &grid = mapLineGrid;
    NearLines &near = nearLines;
    near.count = 0;
    ++near.gathering;
    int32_t firstColumn = std::max(GridColumn(grid, x - reach), 0);
    int32_t lastColumn = std::min(GridColumn(grid, x + reach), grid.columns - 1);
    int32_t firstRow = std::max(GridRow(grid, y - reach), 0);
    int32_t lastRow = std::min(GridRow(grid, y + reach), grid.rows - 1);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            int32_t index = row * grid.columns + column;
            for (int32_t at = grid.cellStart[index]; at < grid.cellStart[index + 1]; ++at) {
                int32_t linedef = grid.items[at];
                if (near.seen[linedef] == near.gathering)
                    continue;
                near.seen[linedef] = near.gathering;
                const NearLine &line = near.records[linedef];
                if (right <= line.left || left >= line.right || top <= line.bottom || bottom >= line.top)
                    continue;
                near.lines[near.count++] = &line;
            }
        }
    }
}

// The sector under the centre narrows the room as a linedef's sides do.
static void AddSector(int32_t sector, PlaceTest &place)
{
    const LevelMap &m = levelMap;
    place.floor = std::max(place.floor, int32_t{m.sectorFloor[sector]});
    place.dropoff = std::min(place.dropoff, int32_t{m.sectorFloor[sector]});
    if (m.sectorCeiling[sector] < place.ceiling) {
        place.ceiling = m.sectorCeiling[sector];
        place.ceilingSector = sector;
    }
}

static Hold HeightHold(const Mover &mover, const PlaceTest &place, bool moving, int32_t ownFloor)
{
    int32_t base = moving && !mover.floats ? ownFloor : place.floor;
    if (place.ceiling - place.floor < mover.height || place.ceiling - base < mover.height)
        return holdCeiling;
    if (moving && !mover.floats && place.floor - ownFloor > maxStep)
        return holdStep;
    if (moving && !mover.floats && !mover.dropsOff && place.floor - place.dropoff > maxStep)
        return holdDrop;
    return holdNone;
}

// The test of the mover's square centred at (x, y) in 16.16: where it is
// placed (step none), standing in the sector given, or where a step from
// that sector and ownFloor takes it. Each sector added can only lower the
// room and raise the floor, so a step that the linedefs or the things
// already hold needs no sector under its centre; one that meets no linedef
// stays in the sector it left, one that crosses one enters the sector beyond
// it, and only one that meets more, or touches one, is looked up afresh.
static PlaceTest TestPlace(const Mover &mover, int64_t x, int64_t y, Step *step, int32_t ownFloor, int32_t sector)
{
    constexpr int32_t unbounded = 1 << 20;
    bool moving = step != nullptr;
    PlaceTest place{holdNone, -1, 0, -1, -unbounded, unbounded, unbounded, -1, 0};
    if (!moving) {
        if (sector < 0) {
            place.hold = holdWall;
            return place;
        }
        AddSector(sector, place);
        place.ownFloor = levelMap.sectorFloor[sector];
    }
    int64_t r = int64_t{mover.radius} * fracUnit;
    TestLines(mover, x - r, x + r, y - r, y + r, place, step);
    if (place.hold != holdNone)
        return place;
    if (moving && (place.hold = HeightHold(mover, place, moving, ownFloor)) != holdNone)
        return place;
    TestThings(mover, x, y, place);
    if (moving && (place.thingGames & mover.games) == mover.games)
        return place;
    if (moving) {
        if (step->crossings == 1)
            sector = step->beyond;
        else if (step->crossings > 1)
            sector = SectorAt(FloorUnits(x), FloorUnits(y));
        if (sector < 0) {
            place.hold = holdWall;
            return place;
        }
        AddSector(sector, place);
    }
    place.hold = HeightHold(mover, place, moving, ownFloor);
    return place;
}

// The games in which the place holds the mover.
static uint16_t HeldGames(const Mover &mover, const PlaceTest &place)
{
    return place.hold != holdNone ? mover.games : static_cast<uint16_t>(place.thingGames & mover.games);
}

StuckTest TestStuck(const Mover &mover, int32_t x, int32_t y, int32_t sector)
{
    GatherNearLines(x, y, mover.radius + mover.speed + 1, mover);
    GatherNearThings(mover, x, y);
    StuckTest stuck{0, TestPlace(mover, x * fracUnit, y * fracUnit, nullptr, 0, sector)};
    if (stuck.start.hold == holdWall && stuck.start.linedef < 0)
        return stuck;
    stuck.games = HeldGames(mover, stuck.start);
    static const int64_t stepX[8] = {fracUnit, diagonal, 0, -diagonal, -fracUnit, -diagonal, 0, diagonal};
    static const int64_t stepY[8] = {0, diagonal, fracUnit, diagonal, 0, -diagonal, -fracUnit, -diagonal};
    for (int direction = 0; direction < 8 && stuck.games != 0; ++direction) {
        Step step{x * fracUnit,
                  y * fracUnit,
                  x * fracUnit + mover.speed * stepX[direction],
                  y * fracUnit + mover.speed * stepY[direction],
                  mover.speed >= mover.radius ? 2 : 0,
                  -1};
        PlaceTest to = TestPlace(mover, step.toX, step.toY, &step, stuck.start.ownFloor, sector);
        stuck.games &= HeldGames(mover, to);
    }
    return stuck;
}
