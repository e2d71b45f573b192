// SPDX-License-Identifier: GPL-2.0-or-later
// The outcome of grix's CHECK_THINGS: the statistics per skill and the
// problems found, and the checks and reports that fill and print it. The
// engine's facts are in engine_things.h, the grids in map_grid.h, the
// questions of place in place_checks.h.
#ifndef MOLV_GRIX_THING_CHECK_H
#define MOLV_GRIX_THING_CHECK_H

#include "grix/engine_things.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct LumpEntry;
struct Thing;

// What the things of one skill add up to.
struct SkillTotals {
    int32_t things;
    int32_t kills;
    int32_t items;
    int64_t monsterHealth;
    int64_t ammo[ammoKinds];
    int64_t ammoDamageHalves;   // in halves: a cell does 22.5
    int64_t health;
    int64_t armour;
};

struct ThingProblem {
    bool error;
    const char *check;   // the check's name, as reports give it
    int32_t thing;       // 0-based index in file order, -1 for the level
    char message[256];
    ThingProblem *next;
};

// The outcome of CheckThings, read by the reports.
struct ThingCheck {
    SkillTotals single[5];
    SkillTotals coop[5];
    bool playerStart[4];
    int32_t deathmatchStarts;
    ThingProblem *firstProblem;
    ThingProblem *lastProblem;
    int32_t errors;
    int32_t warnings;
};

extern ThingCheck thingCheck;

// The things of the list as an array in file order. Set by CheckThings; read
// by the checks and the reports.
extern const Thing **checkedThings;

// What decides which of a level's things the engine loads and draws.
struct LevelRules {
    bool doom1;                   // an ExMy level, in which Doom II types are foreign
    const LumpEntry *firstLump;   // the WAD's directory, for the sprites of those types
    bool pwad;                    // the WAD is a PWAD: without sprites it needs an IWAD's
};

// Called by RunThingCheck and CHECK_WAD: adds up and checks the thing list
// (with thingLineNotes) against levelMap, filling thingCheck. Cannot fail.
void CheckThings(const LevelRules &rules);
// Called by INCLUDE_THINGS, which does not read the map: CheckThings without
// the checks of place, all of which are warnings, and of the linedefs that
// need a key. The other errors it finds are those CheckThings finds. Cannot
// fail.
void CheckThingsWithoutMap(const LevelRules &rules);

// Called by the checks: adds a problem of the thing (an index of
// checkedThings, or -1 for the level) to thingCheck. Cannot fail.
void AddProblem(bool error, const char *check, int32_t thing, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// Called by CheckThings and by the HTML report for the WAD's other levels:
// the totals of each skill of the count things, single player and
// co-operative. Cannot fail.
void AddUpSkills(const Thing *const *things, int32_t count, SkillTotals *single, SkillTotals *coop);

// Called by the checks and the reports: the name a report gives a type.
const char *CheckTypeName(int16_t type);

// Called by the reports: the place and message of a problem as the text
// report gives them after its severity and check.
constexpr int problemTextSize = 384;
void FormatProblemText(char *text, size_t size, const ThingProblem *problem);

// Called by RunThingCheck: print thingCheck as the text report or as one JSON
// document into out; forPage writes "</" as "<\/", for a page's script
// element. Cannot fail.
void PrintCheckText();
void PrintCheckJson(FILE *out, bool forPage);

// Called by CHECK_WAD for each level, after CheckThings: the level's line
// (name, things, errors and warnings), its tables and its problem lines; or
// its JSON object, after a separator when it is not the first. Cannot fail.
void PrintLevelText();
void PrintLevelJson(FILE *out, bool first, bool forPage);
// Called by CHECK_WAD around the levels' reports: the start of the JSON
// document into out (forPage as for PrintCheckJson), and its end or the
// text's summary line, with the totals of all levels; PrintWadJsonEnd is the
// JSON end alone, into out. Cannot fail.
void PrintWadJsonStart(FILE *out, const char *wadFileName, bool forPage);
void PrintWadJsonEnd(FILE *out, int32_t errors, int32_t warnings);
void PrintWadEnd(const char *wadFileName, int levels, int32_t errors, int32_t warnings, bool json);

#endif
