// SPDX-License-Identifier: GPL-2.0-or-later
// The checks of a level's things: what the engine would refuse, skip or
// misplace, each found problem with the thing it concerns.
#include "grix/thing_check.h"
#include "grix/level_checks.h"
#include "base/errors.h"
#include "catalogue/catalogue.h"
#include "grix/doom2_rules.h"
#include "grix/engine_things.h"
#include "grix/map_grid.h"
#include "grix/movement.h"
#include "grix/place_checks.h"
#include "things/things.h"
#include "wad/level_map.h"

#include <cstdarg>
#include <cstdio>

// Gathers a level's faults into one list in thingCheck, with a running count of errors and
// warnings. CheckLevelThings does the work for both public entry points: it lays the thing list
// out as checkedThings, clears thingCheck, adds up the skills, judges the starts, then goes
// through the things one by one. AddProblem appends whatever is found, so problems keep the order
// of the checks, with those of the starts first. Checks of place run only with a map, and only
// after BuildLineGrids, FindOverlaps and PrepareStuckCheck.
ThingCheck thingCheck;
const Thing **checkedThings = nullptr;

// The catalogue's name wins over the engine table's, and a type that neither knows still gets a
// printable text, so callers can pass the result straight to %s.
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

void AddProblem(bool error, const char *check, int32_t thing, const char *format, ...)
{
    ThingProblem *problem = static_cast<ThingProblem *>(MustAlloc(sizeof(ThingProblem)));
    problem->error = error;
    problem->check = check;
    problem->thing = thing;
    va_list arguments;
    va_start(arguments, format);
    // A message longer than the 255 characters that fit is cut off, not refused.
    vsnprintf(problem->message, sizeof problem->message, format, arguments);
    va_end(arguments);
    problem->next = nullptr;
    // The link is the last problem's next, or firstProblem while the list is empty, so one
    // assignment serves both cases. It must be bound before lastProblem moves on.
    ThingProblem *&link = thingCheck.lastProblem != nullptr ? thingCheck.lastProblem->next : thingCheck.firstProblem;
    link = problem;
    thingCheck.lastProblem = problem;
    ++(error ? thingCheck.errors : thingCheck.warnings);
}

static void CheckStarts()
{
    if (!thingCheck.playerStart[0])
        AddProblem(true, "no-player-start", -1, "no player 1 start: the level cannot start");
    // Players count from 1 and the array from 0: player 2 is playerStart[1]. Each missing start
    // gets its own warning.
    for (int player = 2; player <= 4; ++player)
        if (!thingCheck.playerStart[player - 1])
            AddProblem(false, "coop-start-missing", -1,
                       "no player %d start: a co-operative game of %d players cannot start", player, player);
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

// A Doom II type other than the monsters loads in a Doom 1 level; the
// engine stops only when it draws one whose sprite the WADs lack.
static void CheckDoom2Sprite(int32_t index, int16_t type, const LevelRules &rules)
{
    // Null means there is no sprite to look for, and nothing is reported.
    const char *sprite = Doom2Sprite(type);
    if (sprite == nullptr)
        return;
    SpriteLumps lumps = FindSpriteLumps(rules.firstLump, sprite);
    if (lumps.found)
        return;
    // Both branches are errors; only the advice differs. A PWAD that holds some sprites, but not
    // this one, gets the second message.
    if (rules.pwad && !lumps.any)
        AddProblem(true, "doom2-type", index,
                   "%s exists only in Doom II and the PWAD holds no sprites: the level needs an IWAD that "
                   "holds them (%s), or the engine stops when it draws it",
                   CheckTypeName(type), sprite);
    else
        AddProblem(true, "doom2-type", index,
                   "%s exists only in Doom II and the WAD lacks its sprite %s: the engine stops when it draws it",
                   CheckTypeName(type), sprite);
}

static void CheckTypes(int32_t index, const Thing *thing, const LevelRules &rules)
{
    int16_t type = thing->type;
    uint16_t skills = static_cast<uint16_t>(thing->when) & skillBits;
    // The order of the tests matters, as each return leaves a thing with one finding at most. A
    // type of 0 or less is never looked up in the engine's table.
    if (type <= 0) {
        AddProblem(false, "ignored-type", index, "type %d: the engine skips the thing", type);
        return;
    }
    if (IsStart(type))
        return;
    const EngineThing *engine = FindEngineThing(type);
    // Tested before the unknown type, so a type missing from the table whose when is 8 gets this
    // warning and not the error.
    if (skills == 0) {
        AddProblem(false, "no-skill", index, "none of the skill bits 1, 2 and 4 is set: the thing never appears");
        return;
    }
    if (engine == nullptr)
        AddProblem(true, "unknown-type", index,
                   "type %d is not in the engine's table: the engine stops with \"Unknown type\"", type);
    else if (engine->doom2Only && rules.doom1)
        CheckDoom2Sprite(index, type, rules);
}

// The checks of the things alone, and with onMap those of their place too.
static void CheckLevelThings(const LevelRules &rules, bool onMap)
{
    int32_t count = thingList.count;
    checkedThings = static_cast<const Thing **>(MustAlloc(sizeof(Thing *) * static_cast<size_t>(count)));
    int32_t index = 0;
    // The test of index keeps the walk inside the array even if the list were longer than its
    // count.
    for (const Thing *thing = thingList.head; thing != nullptr && index < count; thing = thing->next)
        checkedThings[index++] = thing;

    // Nothing from a Doom 1 level's first Doom II monster on is loaded, so
    // nothing from there on counts or is checked but the file's own lines.
    int32_t loaded = rules.doom1 ? LoadedThings(checkedThings, count) : count;
    // Must come before AddUpSkills and the first AddProblem, which write into it. CHECK_WAD adds
    // up the errors after each level, so nothing may carry over from the level before.
    thingCheck = ThingCheck{};
    AddUpSkills(checkedThings, loaded, thingCheck.single, thingCheck.coop);
    for (int32_t i = 0; i < loaded; ++i) {
        int16_t type = checkedThings[i]->type;
        // A player start's type is its player's number, hence type - 1 as the index.
        if (IsPlayerStart(type))
            thingCheck.playerStart[type - 1] = true;
        if (type == deathmatchStartType)
            ++thingCheck.deathmatchStarts;
    }
    CheckStarts();
    // These stay null without a map; the loop below then leaves each thing before it would read
    // them.
    int32_t *firstOverlap = nullptr;
    int32_t *overlaps = nullptr;
    if (onMap) {
        BuildLineGrids();
        // Sized for all things but handed to FindOverlaps for the loaded ones only, so entries
        // from loaded on must not be read.
        firstOverlap = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(count)));
        overlaps = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(count)));
        FindOverlaps(loaded, firstOverlap, overlaps);
        PrepareStuckCheck(loaded);
    }
    int32_t placed = 0, outside = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Thing *thing = checkedThings[i];
        // Asked of every line, including those of things past the point where loading stops.
        if (!thingLineNotes[i].keepsColumns)
            AddProblem(true, "off-columns", i,
                       "the line does not keep to the columns: its values are read as %d %d %d %d %d", thing->x,
                       thing->y, thing->angle, thing->type, thing->when);
        // True for one thing at most, and for none when everything loads, since i never reaches
        // count. With 10 things of which 7 load, it reports index 7 and 10 - 1 - 7 = 2 things
        // after it.
        if (i == loaded)
            AddProblem(true, "doom2-monster", i,
                       "%s exists only in Doom II: a Doom 1 level stops loading its things here, so neither it "
                       "nor the %d thing%s after it are ever spawned",
                       CheckTypeName(thing->type), count - 1 - i, count - 1 - i == 1 ? "" : "s");
        if (i >= loaded)
            continue;
        CheckTypes(i, thing, rules);
        if (thing->type <= 0 || !onMap)
            continue;
        // Counts the things whose place is examined, the base for the share of outside things
        // below.
        ++placed;
        // A thing stands outside the map when a ray in each of the four
        // directions finds no sector: one ray would do on a sound map; four
        // keep a stray one-sided linedef inside a sector from putting the
        // things behind it outside.
        if (PlacedSector(i) < 0) {
            ++outside;
            AddProblem(false, "outside-map", i, "stands in no sector of the map");
        }
        CheckStuck(i);
        // An overlap is reported at the later thing of the pair only. With 3 overlaps the message
        // names the first and adds "2 more".
        if (overlaps[i] == 1)
            AddProblem(false, "overlap", i, "its square overlaps that of thing %d (line %d)", firstOverlap[i],
                       thingLineNotes[firstOverlap[i]].line);
        else if (overlaps[i] > 1)
            AddProblem(false, "overlap", i, "its square overlaps that of thing %d (line %d) and of %d more before it",
                       firstOverlap[i], thingLineNotes[firstOverlap[i]].line, overlaps[i] - 1);
    }
    // More than half must be outside: 5 of 10 is not enough, 6 of 10 is. With nothing placed, 0 >
    // 0 keeps it silent.
    if (onMap && outside * 2 > placed)
        AddProblem(false, "other-level", -1,
                   "%d of %d things stand outside the map: the file probably belongs to another level", outside,
                   placed);
    if (onMap)
        CheckLineNeeds(loaded);
}

void CheckThings(const LevelRules &rules)
{
    CheckLevelThings(rules, true);
}

void CheckThingsWithoutMap(const LevelRules &rules)
{
    // Without the map no grids are built, and each loaded thing is done after CheckTypes.
    CheckLevelThings(rules, false);
}
