// SPDX-License-Identifier: GPL-2.0-or-later
// The statistics per skill and the checks of a level's things: what the
// engine spawns from them on each skill and game mode, and what it would
// refuse, skip or misplace.
#include "catalogue/catalogue.h"
#include "driver/errors.h"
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
constexpr int32_t largestRadius = 128;
constexpr uint16_t skillBits = 7;
constexpr uint16_t multiplayerOnly = 16;
constexpr uint16_t linedefImpassable = 1;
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

static uint16_t Appearances(const Thing *thing)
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

static void AddUpSkills(int32_t count)
{
    for (int skill = 1; skill <= 5; ++skill) {
        SkillTotals &single = thingCheck.single[skill - 1];
        SkillTotals &coop = thingCheck.coop[skill - 1];
        single = SkillTotals{};
        coop = SkillTotals{};
        uint16_t bit = SkillBit(skill);
        for (int32_t i = 0; i < count; ++i) {
            const Thing *thing = checkedThings[i];
            uint16_t when = static_cast<uint16_t>(thing->when);
            if (thing->type <= 0 || IsStart(thing->type) || (when & bit) == 0)
                continue;
            AddToTotals(coop, thing, skill);
            if ((when & multiplayerOnly) == 0)
                AddToTotals(single, thing, skill);
        }
    }
}

static bool IsMapLinedef(int32_t linedef)
{
    return levelMap.linedefStart[linedef] < levelMap.numVertices &&
           levelMap.linedefEnd[linedef] < levelMap.numVertices;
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

// The sector on the facing side of the first linedef that a ray from the
// point crosses (east, after the map is turned), or -1 when that side has no
// sidedef or no linedef is crossed. The ray runs half a unit above the point,
// so it never passes through a vertex, all of which have whole coordinates.
static int32_t SectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns)
{
    Turn(pointX, pointY, quarterTurns);
    bool found = false;
    double nearestX = 0;
    int32_t sector = -1;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i) {
        if (!IsMapLinedef(i))
            continue;
        int32_t x1 = levelMap.vertexX[levelMap.linedefStart[i]];
        int32_t y1 = levelMap.vertexY[levelMap.linedefStart[i]];
        int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[i]];
        int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[i]];
        Turn(x1, y1, quarterTurns);
        Turn(x2, y2, quarterTurns);
        if ((y1 > pointY) == (y2 > pointY))
            continue;
        double crossX = x1 + (pointY + 0.5 - y1) * (x2 - x1) / (y2 - y1);
        if (crossX < pointX || (found && crossX >= nearestX))
            continue;
        found = true;
        nearestX = crossX;
        // The front sidedef lies to the right of the way from start to end:
        // a linedef that runs north shows the point, west of it, its back.
        sector = SectorOfSide(y2 > y1 ? levelMap.linedefBack[i] : levelMap.linedefFront[i]);
    }
    return sector;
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

// The first one-sided or impassable linedef that the square of the radius
// around the point crosses, or -1. Touching is not crossing, as in the
// engine's own test of a thing against a line.
static int32_t WallCrossed(int32_t x, int32_t y, int32_t radius)
{
    int32_t left = x - radius, right = x + radius, bottom = y - radius, top = y + radius;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i) {
        if (!IsMapLinedef(i))
            continue;
        bool oneSided = levelMap.linedefBack[i] >= levelMap.numSidedefs;
        if (!oneSided && (levelMap.linedefFlags[i] & linedefImpassable) == 0)
            continue;
        int32_t x1 = levelMap.vertexX[levelMap.linedefStart[i]];
        int32_t y1 = levelMap.vertexY[levelMap.linedefStart[i]];
        int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[i]];
        int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[i]];
        if (right <= std::min(x1, x2) || left >= std::max(x1, x2) || top <= std::min(y1, y2) ||
            bottom >= std::max(y1, y2))
            continue;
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
        if (ahead && behind)
            return i;
    }
    return -1;
}

// The radius of a thing that blocks movement, or 0.
static int32_t SolidRadius(int16_t type)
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

// For each thing, the first thing before it in the file whose square its own
// overlaps while both appear in one game (firstOverlap, -1 for none), and how
// many such things there are. Deathmatch starts are places to choose from,
// not things, so two of them never collide.
static void FindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps)
{
    SolidThing *solid = static_cast<SolidThing *>(MustAlloc(sizeof(SolidThing) * static_cast<size_t>(count)));
    int32_t solidCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        firstOverlap[i] = -1;
        overlaps[i] = 0;
        const Thing *thing = checkedThings[i];
        int32_t radius = SolidRadius(thing->type);
        uint16_t games = Appearances(thing);
        if (radius > 0 && games != 0)
            solid[solidCount++] = SolidThing{i, thing->x, thing->y, radius, games};
    }
    std::sort(solid, solid + solidCount,
              [](const SolidThing &a, const SolidThing &b) { return a.x < b.x; });
    for (int32_t i = 0; i < solidCount; ++i) {
        const SolidThing &a = solid[i];
        for (int32_t j = i + 1; j < solidCount && solid[j].x - a.x < a.radius + largestRadius; ++j) {
            const SolidThing &b = solid[j];
            int32_t reach = a.radius + b.radius;
            if (b.x - a.x >= reach || abs(b.y - a.y) >= reach || (a.games & b.games) == 0)
                continue;
            if (checkedThings[a.index]->type == deathmatchStartType &&
                checkedThings[b.index]->type == deathmatchStartType)
                continue;
            int32_t earlier = std::min(a.index, b.index), later = std::max(a.index, b.index);
            if (firstOverlap[later] < 0 || earlier < firstOverlap[later])
                firstOverlap[later] = earlier;
            ++overlaps[later];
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
    AddUpSkills(count);
    for (int32_t i = 0; i < count; ++i) {
        int16_t type = checkedThings[i]->type;
        if (IsPlayerStart(type))
            thingCheck.playerStart[type - 1] = true;
        if (type == deathmatchStartType)
            ++thingCheck.deathmatchStarts;
    }
    CheckStarts();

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
