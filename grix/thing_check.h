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
    const char *check;          // the check's name, as reports give it
    int32_t thing;              // 0-based index in file order, -1 for the level
    char message[160];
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

// Called by RunThingCheck: adds up and checks the thing list (with
// thingLineNotes) against levelMap for a level of episodes 1 to 3, filling
// thingCheck. Cannot fail.
void CheckThings();
// Called by INCLUDE_THINGS, which does not read the map: CheckThings without
// the checks of place, all of which are warnings. The errors it finds are
// those CheckThings finds. Cannot fail.
void CheckThingsWithoutMap();

// Called by CheckThings and by the HTML report for the WAD's other levels:
// the totals of each skill of the count things, single player and
// co-operative. Cannot fail.
void AddUpSkills(const Thing *const *things, int32_t count, SkillTotals *single, SkillTotals *coop);

// Called by the checks and the reports: the name a report gives a type.
const char *CheckTypeName(int16_t type);

// Called by the reports: the place and message of a problem as the text
// report gives them after its severity and check.
constexpr int problemTextSize = 256;
void FormatProblemText(char *text, size_t size, const ThingProblem *problem);

// Called by RunThingCheck: print thingCheck as the text report or as one JSON
// document into out; forPage writes "</" as "<\/", for a page's script
// element. Cannot fail.
void PrintCheckText();
void PrintCheckJson(FILE *out, bool forPage);

#endif
