// SPDX-License-Identifier: GPL-2.0-or-later
// The statistics per skill and the checks of a level's things: what the
// engine spawns from them on each skill and game mode, and what it would
// refuse, skip or misplace.
#include "catalogue/catalogue.h"
#include "base/errors.h"
#include "things/things.h"
#include "tools/grix.h"
#include "tools/thing_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

ThingCheck thingCheck;
const Thing **checkedThings = nullptr;

constexpr int16_t deathmatchStartType = 11;
constexpr int32_t playerRadius = 16;
constexpr uint16_t skillBits = 7;
constexpr uint16_t multiplayerOnly = 16;
constexpr int maxDeathmatchStarts = 10;

// Damage per unit of ammunition in halves, averaged over the engine's random
// rolls: a bullet 10, a shell 70 (7 pellets), a rocket 90 on a direct hit and
// the 128 of its blast that the thing it hits takes, a cell 22.5 (plasma).
static const int64_t damageHalves[ammoKinds] = {20, 140, 436, 45};

static bool IsPlayerStart(int16_t type)
{
    return type >= 1 && type <= 4;
}

static bool IsStart(int16_t type)
{
    return IsPlayerStart(type) || type == deathmatchStartType;
}

const char *CheckTypeName(int16_t type)
{
    if (const char *name = FindThingTypeName(type))
        return name;
    if (type == deathmatchStartType)
        return "Deathmatch Start";
    if (const EngineThing *engine = FindEngineThing(type))
        return engine->name;
    return "unknown type";
}

static void AddProblem(bool error, const char *check, int32_t thing, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

static void AddProblem(bool error, const char *check, int32_t thing, const char *format, ...)
{
    ThingProblem *problem = static_cast<ThingProblem *>(MustAlloc(sizeof(ThingProblem)));
    problem->error = error;
    problem->check = check;
    problem->thing = thing;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(problem->message, sizeof problem->message, format, arguments);
    va_end(arguments);
    problem->next = nullptr;
    if (thingCheck.lastProblem != nullptr)
        thingCheck.lastProblem->next = problem;
    else
        thingCheck.firstProblem = problem;
    thingCheck.lastProblem = problem;
    if (error)
        ++thingCheck.errors;
    else
        ++thingCheck.warnings;
}

// The games a thing appears in: bit 3 * mode + class, where the classes are
// the skill bits (skills 1 and 2, skill 3, skills 4 and 5) and the modes
// single player, co-operative and deathmatch. The engine places player 1 in
// single player and every player at their start in a co-operative game; in
// deathmatch the players start at deathmatch starts instead.
enum GameMode { modeSingle, modeCoop, modeDeathmatch };

static uint16_t InMode(uint16_t skills, GameMode mode)
{
    return static_cast<uint16_t>(skills << (3 * mode));
}

uint16_t Appearances(const Thing *thing)
{
    int16_t type = thing->type;
    if (type <= 0)
        return 0;
    if (type == 1)
        return InMode(skillBits, modeSingle) | InMode(skillBits, modeCoop);
    if (IsPlayerStart(type))
        return InMode(skillBits, modeCoop);
    if (type == deathmatchStartType)
        return InMode(skillBits, modeDeathmatch);
    uint16_t when = static_cast<uint16_t>(thing->when);
    uint16_t skills = when & skillBits;
    uint16_t games = InMode(skills, modeCoop);
    if ((when & multiplayerOnly) == 0)
        games |= InMode(skills, modeSingle);
    const EngineThing *engine = FindEngineThing(type);
    if (engine == nullptr || (engine->flags & engineNotDeathmatch) == 0)
        games |= InMode(skills, modeDeathmatch);
    return games;
}

// The skill bit the engine tests on a skill from 1 to 5.
static uint16_t SkillBit(int skill)
{
    return skill <= 2 ? 1 : skill == 3 ? 2 : 4;
}

static void AddToTotals(SkillTotals &totals, const Thing *thing, int skill)
{
    ++totals.things;
    const EngineThing *engine = FindEngineThing(thing->type);
    if (engine == nullptr)
        return;
    if ((engine->flags & engineCountKill) != 0) {
        ++totals.kills;
        totals.monsterHealth += engine->spawnHealth;
    }
    if ((engine->flags & engineCountItem) != 0)
        ++totals.items;
    int64_t factor = skill == 1 || skill == 5 ? 2 : 1;
    for (int kind = 0; kind < ammoKinds; ++kind) {
        int64_t amount = engine->ammo[kind] * factor;
        totals.ammo[kind] += amount;
        totals.ammoDamageHalves += amount * damageHalves[kind];
    }
    totals.health += engine->healthGiven;
    totals.armour += engine->armourGiven;
}

void AddUpSkills(const Thing *const *things, int32_t count, SkillTotals *singleTotals, SkillTotals *coopTotals)
{
    for (int skill = 1; skill <= 5; ++skill) {
        SkillTotals &single = singleTotals[skill - 1];
        SkillTotals &coop = coopTotals[skill - 1];
        single = SkillTotals{};
        coop = SkillTotals{};
        uint16_t bit = SkillBit(skill);
        for (int32_t i = 0; i < count; ++i) {
            const Thing *thing = things[i];
            uint16_t when = static_cast<uint16_t>(thing->when);
            if (thing->type <= 0 || IsStart(thing->type) || (when & bit) == 0)
                continue;
            AddToTotals(coop, thing, skill);
            if ((when & multiplayerOnly) == 0)
                AddToTotals(single, thing, skill);
        }
    }
}

// The sector of a sidedef number, or -1 when it names no sidedef or its
// sidedef no sector.
static int32_t SectorOfSide(uint16_t side)
{
    if (side >= levelMap.numSidedefs)
        return -1;
    uint16_t sector = levelMap.sidedefSector[side];
    return sector < levelMap.numSectors ? sector : -1;
}

// A point of the map turned by quarter turns anticlockwise; a turn keeps
// the sides of every linedef, so one ray east serves for four directions.
static void Turn(int32_t &x, int32_t &y, int quarterTurns)
{
    for (int i = 0; i < quarterTurns; ++i) {
        int32_t turnedX = -y;
        y = x;
        x = turnedX;
    }
}

// Whether a ray east from the point, after the map is turned, crosses the
// linedef, where, and whether it meets the linedef's back. The ray runs half
// a unit above the point, so it never passes through a vertex, all of which
// have whole coordinates.
static bool RayCrosses(int32_t linedef, int32_t pointX, int32_t pointY, int quarterTurns, double &crossX,
                       bool &meetsBack)
{
    int32_t x1 = levelMap.vertexX[levelMap.linedefStart[linedef]];
    int32_t y1 = levelMap.vertexY[levelMap.linedefStart[linedef]];
    int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[linedef]];
    int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[linedef]];
    Turn(x1, y1, quarterTurns);
    Turn(x2, y2, quarterTurns);
    if ((y1 > pointY) == (y2 > pointY))
        return false;
    crossX = x1 + (pointY + 0.5 - y1) * (x2 - x1) / (y2 - y1);
    // The front sidedef lies to the right of the way from start to end:
    // a linedef that runs north shows the point, west of it, its back.
    meetsBack = y2 > y1;
    return crossX >= pointX;
}

// The ray walks the cells of its row (east and west) or column (north and
// south) of mapLineGrid away from the point, from one cell behind it. A
// linedef met first in a later cell crosses the ray at or beyond that
// cell's near edge, so once the nearest crossing so far lies before the
// edge of the cells walked, no later cell can hold a nearer one. Of two
// crossings at one place the linedef listed first wins.
int32_t SectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns)
{
    const CellGrid &grid = mapLineGrid;
    int32_t lane, cell, step, cells;
    bool alongRow = quarterTurns % 2 == 0;
    switch (quarterTurns) {
    case 0:     // east, half a unit north of the point
        lane = GridRow(grid, pointY);
        cell = GridColumn(grid, pointX) - 1;
        step = 1;
        break;
    case 1:     // south, half a unit east
        lane = GridColumn(grid, pointX);
        cell = GridRow(grid, pointY) + 1;
        step = -1;
        break;
    case 2:     // west, half a unit south
        lane = GridRow(grid, pointY - 1);
        cell = GridColumn(grid, pointX) + 1;
        step = -1;
        break;
    default:    // north, half a unit west
        lane = GridColumn(grid, pointX - 1);
        cell = GridRow(grid, pointY) - 1;
        step = 1;
        break;
    }
    cells = alongRow ? grid.columns : grid.rows;
    if (lane < 0 || lane >= (alongRow ? grid.rows : grid.columns))
        return -1;
    cell = std::clamp(cell, 0, cells - 1);
    Turn(pointX, pointY, quarterTurns);
    bool found = false, nearestMeetsBack = false;
    double nearestX = 0;
    int32_t nearest = -1;
    for (; cell >= 0 && cell < cells; cell += step) {
        int32_t index = alongRow ? lane * grid.columns + cell : cell * grid.columns + lane;
        for (int32_t at = grid.cellStart[index]; at < grid.cellStart[index + 1]; ++at) {
            int32_t linedef = grid.items[at];
            double crossX;
            bool meetsBack;
            if (!RayCrosses(linedef, pointX, pointY, quarterTurns, crossX, meetsBack))
                continue;
            if (found && (crossX > nearestX || (crossX == nearestX && linedef > nearest)))
                continue;
            found = true;
            nearestX = crossX;
            nearest = linedef;
            nearestMeetsBack = meetsBack;
        }
        // The edge of the cells walked, in the turned map's east.
        int64_t edge = quarterTurns == 0   ? grid.originX + int64_t{cell + 1} * grid.cellSize
                       : quarterTurns == 1 ? -(grid.originY + int64_t{cell} * grid.cellSize)
                       : quarterTurns == 2 ? -(grid.originX + int64_t{cell} * grid.cellSize)
                                           : grid.originY + int64_t{cell + 1} * grid.cellSize;
        if (found && nearestX < static_cast<double>(edge))
            break;
    }
    if (!found)
        return -1;
    return SectorOfSide(nearestMeetsBack ? levelMap.linedefBack[nearest] : levelMap.linedefFront[nearest]);
}

// A thing stands outside the map when a ray in each of the four directions
// finds no sector. One ray would do on a sound map; four keep a stray
// one-sided linedef inside a sector from putting the things behind it
// outside.
static bool StandsOutside(const Thing *thing)
{
    for (int quarterTurns = 0; quarterTurns < 4; ++quarterTurns)
        if (SectorAlongRay(thing->x, thing->y, quarterTurns) >= 0)
            return false;
    return true;
}

// Whether the square crosses the linedef. Touching is not crossing, as in
// the engine's own test of a thing against a line.
static bool SquareCrosses(int32_t linedef, int32_t left, int32_t right, int32_t bottom, int32_t top)
{
    int32_t x1 = levelMap.vertexX[levelMap.linedefStart[linedef]];
    int32_t y1 = levelMap.vertexY[levelMap.linedefStart[linedef]];
    int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[linedef]];
    int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[linedef]];
    if (right <= std::min(x1, x2) || left >= std::max(x1, x2) || top <= std::min(y1, y2) ||
        bottom >= std::max(y1, y2))
        return false;
    // Within the linedef's box, the square crosses the line when its
    // corners lie on both sides of it.
    int64_t dx = x2 - x1, dy = y2 - y1;
    bool ahead = false, behind = false;
    const int32_t cornerX[4] = {left, left, right, right};
    const int32_t cornerY[4] = {bottom, top, bottom, top};
    for (int corner = 0; corner < 4; ++corner) {
        int64_t side = dx * (cornerY[corner] - y1) - dy * (cornerX[corner] - x1);
        ahead = ahead || side > 0;
        behind = behind || side < 0;
    }
    return ahead && behind;
}

// A linedef the square crosses touches the closed square: where the line
// meets the square beyond the linedef's ends, the square holds an end too.
// So only the cells of wallLineGrid under the square matter; in each, the
// linedefs come in order, and the first crossed one is the cell's answer.
int32_t WallCrossed(int32_t x, int32_t y, int32_t radius)
{
    const CellGrid &grid = wallLineGrid;
    int32_t left = x - radius, right = x + radius, bottom = y - radius, top = y + radius;
    int32_t firstColumn = std::max(GridColumn(grid, left), 0);
    int32_t lastColumn = std::min(GridColumn(grid, right), grid.columns - 1);
    int32_t firstRow = std::max(GridRow(grid, bottom), 0);
    int32_t lastRow = std::min(GridRow(grid, top), grid.rows - 1);
    int32_t first = -1;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            int32_t index = row * grid.columns + column;
            for (int32_t at = grid.cellStart[index]; at < grid.cellStart[index + 1]; ++at) {
                int32_t linedef = grid.items[at];
                if (first >= 0 && linedef >= first)
                    break;
                if (SquareCrosses(linedef, left, right, bottom, top)) {
                    first = linedef;
                    break;
                }
            }
        }
    }
    return first;
}

int32_t SolidRadius(int16_t type)
{
    if (IsStart(type))
        return playerRadius;
    const EngineThing *engine = FindEngineThing(type);
    return engine != nullptr && (engine->flags & engineSolid) != 0 ? engine->radius : 0;
}

struct SolidThing {
    int32_t index;
    int32_t x, y, radius;
    uint16_t games;
};

// Deathmatch starts are places to choose from, not things, so two of them
// never collide. The solid things go into a grid of cells by their centres;
// each looks only at the earlier ones in the cells within its radius and the
// largest radius of them all.
void FindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps)
{
    SolidThing *solid = static_cast<SolidThing *>(MustAlloc(sizeof(SolidThing) * static_cast<size_t>(count + 1)));
    int32_t solidCount = 0, largest = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < count; ++i) {
        firstOverlap[i] = -1;
        overlaps[i] = 0;
        const Thing *thing = checkedThings[i];
        int32_t radius = SolidRadius(thing->type);
        uint16_t games = Appearances(thing);
        if (radius <= 0 || games == 0)
            continue;
        if (solidCount == 0) {
            minX = maxX = thing->x;
            minY = maxY = thing->y;
        }
        minX = std::min<int32_t>(minX, thing->x);
        maxX = std::max<int32_t>(maxX, thing->x);
        minY = std::min<int32_t>(minY, thing->y);
        maxY = std::max<int32_t>(maxY, thing->y);
        largest = std::max(largest, radius);
        solid[solidCount++] = SolidThing{i, thing->x, thing->y, radius, games};
    }
    CellGrid grid;
    FrameGrid(grid, minX, minY, maxX, maxY, 2 * int64_t{solidCount} + 1024, 0, 0);
    for (int32_t k = 0; k < solidCount; ++k)
        AddToCell(grid, GridColumn(grid, solid[k].x), GridRow(grid, solid[k].y), k);
    StartFilling(grid);
    for (int32_t k = 0; k < solidCount; ++k)
        AddToCell(grid, GridColumn(grid, solid[k].x), GridRow(grid, solid[k].y), k);

    for (int32_t k = 0; k < solidCount; ++k) {
        const SolidThing &a = solid[k];
        int32_t near = a.radius + largest;
        int32_t firstColumn = std::max(GridColumn(grid, a.x - near), 0);
        int32_t lastColumn = std::min(GridColumn(grid, a.x + near), grid.columns - 1);
        int32_t firstRow = std::max(GridRow(grid, a.y - near), 0);
        int32_t lastRow = std::min(GridRow(grid, a.y + near), grid.rows - 1);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            for (int32_t column = firstColumn; column <= lastColumn; ++column) {
                int32_t index = row * grid.columns + column;
                for (int32_t at = grid.cellStart[index]; at < grid.cellStart[index + 1]; ++at) {
                    if (grid.items[at] >= k)
                        break;
                    const SolidThing &b = solid[grid.items[at]];
                    int32_t reach = a.radius + b.radius;
                    if (abs(b.x - a.x) >= reach || abs(b.y - a.y) >= reach || (a.games & b.games) == 0)
                        continue;
                    if (checkedThings[a.index]->type == deathmatchStartType &&
                        checkedThings[b.index]->type == deathmatchStartType)
                        continue;
                    if (firstOverlap[a.index] < 0 || b.index < firstOverlap[a.index])
                        firstOverlap[a.index] = b.index;
                    ++overlaps[a.index];
                }
            }
        }
    }
}

static void CheckStarts()
{
    if (!thingCheck.playerStart[0])
        AddProblem(true, "no-player-start", -1, "no player 1 start: the level cannot start");
    for (int player = 2; player <= 4; ++player)
        if (!thingCheck.playerStart[player - 1])
            AddProblem(false, "coop-start-missing", -1,
                       "no player %d start: a co-operative game of %d players cannot start",
                       player, player);
    if (thingCheck.deathmatchStarts < 4)
        AddProblem(false, "few-deathmatch-starts", -1,
                   "%d deathmatch starts: the engine refuses to start a deathmatch game with "
                   "fewer than 4",
                   thingCheck.deathmatchStarts);
    if (thingCheck.deathmatchStarts > maxDeathmatchStarts)
        AddProblem(false, "many-deathmatch-starts", -1,
                   "%d deathmatch starts: the engine takes the first %d and ignores the rest",
                   thingCheck.deathmatchStarts, maxDeathmatchStarts);
}

// The Doom II monsters that a Doom 1 game refuses as it loads the things: it
// stops there, and no thing after them in the lump is spawned either.
static bool EndsDoom1Spawning(int16_t type)
{
    switch (type) {
    case 64: case 65: case 66: case 67: case 68: case 69: case 71: case 84: case 88: case 89:
        return true;
    default:
        return false;
    }
}

static void CheckTypes(int32_t index, const Thing *thing)
{
    int16_t type = thing->type;
    uint16_t skills = static_cast<uint16_t>(thing->when) & skillBits;
    if (type <= 0) {
        AddProblem(false, "ignored-type", index, "type %d: the engine skips the thing", type);
        return;
    }
    if (IsStart(type))
        return;
    const EngineThing *engine = FindEngineThing(type);
    if (skills == 0) {
        AddProblem(false, "no-skill", index,
                   "none of the skill bits 1, 2 and 4 is set: the thing never appears");
        return;
    }
    if (engine == nullptr)
        AddProblem(true, "unknown-type", index,
                   "type %d is not in the engine's table: the engine stops with \"Unknown type\"",
                   type);
    else if (engine->doom2Only && EndsDoom1Spawning(type))
        AddProblem(true, "doom2-type", index,
                   "%s exists only in Doom II: the engine spawns neither it nor any thing after it",
                   CheckTypeName(type));
    else if (engine->doom2Only)
        AddProblem(true, "doom2-type", index,
                   "%s exists only in Doom II: the engine stops when it draws it",
                   CheckTypeName(type));
}

void CheckThings()
{
    int32_t count = thingList.count;
    checkedThings = static_cast<const Thing **>(MustAlloc(sizeof(Thing *) * static_cast<size_t>(count)));
    int32_t index = 0;
    for (const Thing *thing = thingList.head; thing != nullptr && index < count; thing = thing->next)
        checkedThings[index++] = thing;

    thingCheck = ThingCheck{};
    AddUpSkills(checkedThings, count, thingCheck.single, thingCheck.coop);
    for (int32_t i = 0; i < count; ++i) {
        int16_t type = checkedThings[i]->type;
        if (IsPlayerStart(type))
            thingCheck.playerStart[type - 1] = true;
        if (type == deathmatchStartType)
            ++thingCheck.deathmatchStarts;
    }
    CheckStarts();
    BuildLineGrids();

    int32_t *firstOverlap = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(count)));
    int32_t *overlaps = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(count)));
    FindOverlaps(count, firstOverlap, overlaps);
    int32_t placed = 0, outside = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Thing *thing = checkedThings[i];
        if (!thingLineNotes[i].keepsColumns)
            AddProblem(true, "off-columns", i,
                       "the line does not keep to the columns: its values are read as %d %d %d %d %d",
                       thing->x, thing->y, thing->angle, thing->type, thing->when);
        CheckTypes(i, thing);
        if (thing->type <= 0)
            continue;
        ++placed;
        if (StandsOutside(thing)) {
            ++outside;
            AddProblem(false, "outside-map", i, "stands in no sector of the map");
        }
        int32_t radius = SolidRadius(thing->type);
        int32_t wall = radius > 0 && Appearances(thing) != 0 ? WallCrossed(thing->x, thing->y, radius) : -1;
        if (wall >= 0)
            AddProblem(false, "stuck-in-wall", i,
                       "its square of radius %d crosses linedef %d, which is %s", radius, wall,
                       levelMap.linedefBack[wall] >= levelMap.numSidedefs ? "one-sided" : "impassable");
        if (overlaps[i] == 1)
            AddProblem(false, "overlap", i, "its square overlaps that of thing %d (line %d)",
                       firstOverlap[i], thingLineNotes[firstOverlap[i]].line);
        else if (overlaps[i] > 1)
            AddProblem(false, "overlap", i,
                       "its square overlaps that of thing %d (line %d) and of %d more before it",
                       firstOverlap[i], thingLineNotes[firstOverlap[i]].line, overlaps[i] - 1);
    }
    if (outside * 2 > placed)
        AddProblem(false, "other-level", -1,
                   "%d of %d things stand outside the map: the file probably belongs to another level",
                   outside, placed);
}
