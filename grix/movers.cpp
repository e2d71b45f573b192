// SPDX-License-Identifier: GPL-2.0-or-later
// The things that move, with their speeds, the solid things that may hold
// them, and the sector a point lies in, for the test of where they start.
#include "base/errors.h"
#include "grix/engine_things.h"
#include "grix/map_grid.h"
#include "grix/movement.h"
#include "grix/place_checks.h"
#include "things/things.h"

#include <algorithm>
#include <cstdlib>

SolidThings solidThings[2];

// The solid things near a mover, each once. Set by GatherNearThings; read
// by TestThings.
struct NearThings {
    int32_t count;
    const SolidEntry **things;
};

static NearThings nearThings;

constexpr uint16_t gamesMoved = 0x3F;   // single player and co-operative, every skill
constexpr int32_t playerHeight = 56;
constexpr int32_t playerSpeed = 16;

// The ray of one direction serves a sound map; the others stand in when a
// stray linedef leaves the first without a sector.
int32_t SectorAt(int32_t x, int32_t y)
{
    for (int quarterTurns = 0; quarterTurns < 4; ++quarterTurns) {
        int32_t sector = SectorAlongRay(x, y, quarterTurns);
        if (sector >= 0)
            return sector;
    }
    return -1;
}

template <typename T> static T *Values(int32_t count)
{
    return static_cast<T *>(MustAlloc(sizeof(T) * static_cast<size_t>(std::max(count, 1))));
}

static void BuildSolidGrid(SolidThings &s, const SolidEntry *found, int32_t count)
{
    s = SolidThings{};
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t k = 0; k < count; ++k) {
        minX = k == 0 ? found[k].x : std::min(minX, found[k].x);
        maxX = k == 0 ? found[k].x : std::max(maxX, found[k].x);
        minY = k == 0 ? found[k].y : std::min(minY, found[k].y);
        maxY = k == 0 ? found[k].y : std::max(maxY, found[k].y);
        s.largest = std::max(s.largest, found[k].radius);
    }
    s.count = count;
    CellGrid grid;
    FrameGrid(grid, minX, minY, maxX, maxY, 2 * int64_t{count} + 1024, 0, 0);
    for (int32_t k = 0; k < count; ++k)
        AddToCell(grid, GridColumn(grid, found[k].x), GridRow(grid, found[k].y), k);
    StartFilling(grid);
    // The grid's cursors say where each entry goes; its list of items is
    // left unused.
    s.entries = Values<SolidEntry>(count);
    for (int32_t k = 0; k < count; ++k) {
        int32_t cell = GridRow(grid, found[k].y) * grid.columns + GridColumn(grid, found[k].x);
        s.entries[grid.cursor[cell]++] = found[k];
    }
    s.cellShift = grid.cellShift;
    s.originX = grid.originX;
    s.originY = grid.originY;
    s.columns = grid.columns;
    s.rows = grid.rows;
    s.cellStart = grid.cellStart;
}

void BuildSolidThings(const Thing *const *things, int32_t count)
{
    SolidEntry *found[2] = {Values<SolidEntry>(count), Values<SolidEntry>(count)};
    int32_t counts[2] = {0, 0};
    for (int32_t i = 0; i < count; ++i) {
        int32_t radius = SolidRadius(things[i]->type);
        uint16_t games = Appearances(things[i]) & gamesMoved;
        if (radius <= 0 || games == 0)
            continue;
        int size = radius <= smallSolidRadius ? 0 : 1;
        found[size][counts[size]++] = SolidEntry{i, things[i]->x, things[i]->y, radius, games};
    }
    for (int size = 0; size < 2; ++size)
        BuildSolidGrid(solidThings[size], found[size], counts[size]);
    nearThings = NearThings{0, Values<const SolidEntry *>(count)};
}

// Things have no height here: the engine tests their squares alone.
void TestThings(const Mover &mover, int64_t x, int64_t y, PlaceTest &place)
{
    for (int32_t at = 0; at < nearThings.count; ++at) {
        const SolidEntry &e = *nearThings.things[at];
        int64_t reach = int64_t{e.radius + mover.radius} * fracUnit;
        if (std::llabs(e.x * fracUnit - x) >= reach || std::llabs(e.y * fracUnit - y) >= reach)
            continue;
        place.thingGames |= e.games;
        if (place.firstThing < 0 || e.thing < place.firstThing)
            place.firstThing = e.thing;
    }
}

// The solid things of the mover's games, other than itself, whose squares
// its start or a step may overlap.
void GatherNearThings(const Mover &mover, int32_t x, int32_t y)
{
    NearThings &near = nearThings;
    near.count = 0;
    for (const SolidThings &s : solidThings) {
        if (s.count == 0)
            continue;
        int32_t reach = mover.radius + mover.speed + s.largest + 1;
        int32_t firstColumn = std::max((x - reach - s.originX) >> s.cellShift, 0);
        int32_t lastColumn = std::min((x + reach - s.originX) >> s.cellShift, s.columns - 1);
        int32_t firstRow = std::max((y - reach - s.originY) >> s.cellShift, 0);
        int32_t lastRow = std::min((y + reach - s.originY) >> s.cellShift, s.rows - 1);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            for (int32_t column = firstColumn; column <= lastColumn; ++column) {
                int32_t index = row * s.columns + column;
                for (int32_t k = s.cellStart[index]; k < s.cellStart[index + 1]; ++k) {
                    const SolidEntry &e = s.entries[k];
                    int32_t within = e.radius + mover.radius + mover.speed + 1;
                    if (e.thing == mover.self || (e.games & mover.games) == 0 || std::abs(e.x - x) > within ||
                        std::abs(e.y - y) > within)
                        continue;
                    near.things[near.count++] = &e;
                }
            }
        }
    }
}

// The speeds of the monsters that walk or fly; every other type stays put.
static int32_t MonsterSpeed(int16_t type)
{
    switch (type) {
    case 3004:
    case 9:
    case 3001:
    case 3003:
    case 3005:
    case 3006:
    case 65:
    case 67:
    case 69:
    case 71:
    case 84:
        return 8;
    case 3002:
    case 58:
    case 66:
        return 10;
    case 7:
    case 68:
        return 12;
    case 64:
        return 15;
    case 16:
        return 16;
    default:
        return 0;
    }
}

bool MoverOf(const Thing *thing, int32_t index, Mover &mover)
{
    int16_t type = thing->type;
    uint16_t games = Appearances(thing) & gamesMoved;
    if (games == 0)
        return false;
    if (type >= 1 && type <= 4) {
        // The player, unlike a monster, may step off a ledge of any height.
        mover = Mover{index, 16, playerHeight, playerSpeed, false, false, true, games};
        return true;
    }
    const EngineThing *engine = FindEngineThing(type);
    int32_t speed = MonsterSpeed(type);
    if (engine == nullptr || speed == 0)
        return false;
    bool floats = type == 3005 || type == 3006 || type == 71;
    mover = Mover{index, engine->radius, engine->height, speed, true, floats, false, games};
    return true;
}
