// SPDX-License-Identifier: GPL-2.0-or-later
// The records of the HTML report from the check just made: the level's
// linedefs, its things with the games they appear in, the problems and the
// balance of each skill.
#include "base/errors.h"
#include "tools/html_check.h"
#include "tools/html_report.h"
#include "things/things.h"
#include "tools/grix.h"
#include "tools/thing_check.h"

#include <cstring>

// A count of zero still gets room for one element, so the request is never for zero bytes; the
// caller fills the block.
static void *Block(int32_t count, size_t size)
{
    return MustAlloc((count > 0 ? static_cast<size_t>(count) : 1) * size);
}

static const char *CopyText(const char *text)
{
    size_t length = strlen(text) + 1;
    char *copy = static_cast<char *>(MustAlloc(length));
    memcpy(copy, text, length);
    return copy;
}

// Two passes with the same IsMapLinedef test: the first sizes the block, the second fills it, so
// the tests must stay alike or the block overruns.
static void TakeLines(HtmlLevel &level)
{
    int32_t count = 0;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i)
        count += IsMapLinedef(i) ? 1 : 0;
    HtmlLine *lines = static_cast<HtmlLine *>(Block(count, sizeof(HtmlLine)));
    int32_t at = 0;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i) {
        if (!IsMapLinedef(i))
            continue;
        HtmlLine &line = lines[at++];
        line.x1 = levelMap.vertexX[levelMap.linedefStart[i]];
        line.y1 = levelMap.vertexY[levelMap.linedefStart[i]];
        line.x2 = levelMap.vertexX[levelMap.linedefEnd[i]];
        line.y2 = levelMap.vertexY[levelMap.linedefEnd[i]];
        // A back number at or beyond numSidedefs names no sidedef, which makes the linedef
        // one-sided.
        line.twoSided = levelMap.linedefBack[i] < levelMap.numSidedefs;
    }
    level.numLines = count;
    level.lines = lines;
}

// Index 0 is skill 1 and index 4 is skill 5. Ammo damage stays in halves, so one bullet's 20 means
// 10 damage. SetSkillRatios comes after the totals are copied.
void TakeSkills(HtmlSkill *skills, const SkillTotals *totals)
{
    for (int i = 0; i < 5; ++i) {
        HtmlSkill &skill = skills[i];
        skill.kills = totals[i].kills;
        skill.monsterHealth = totals[i].monsterHealth;
        skill.ammoDamageHalves = totals[i].ammoDamageHalves;
        skill.health = totals[i].health;
        skill.armour = totals[i].armour;
        SetSkillRatios(skill);
    }
}

// CheckThings must have run first, since it fills checkedThings and thingCheck.
void TakeCheckedLevel(HtmlLevel &level)
{
    level.name = CopyText(levelLumps.levelName);
    TakeLines(level);
    HtmlThing *things = static_cast<HtmlThing *>(Block(thingList.count, sizeof(HtmlThing)));
    for (int32_t i = 0; i < thingList.count; ++i) {
        const Thing *thing = checkedThings[i];
        // The order of checkedThings is kept, so a problem's thing number is also an index into
        // this array; -1 marks a problem of the whole level.
        things[i] = HtmlThing{thing->x, thing->y, thing->angle, thing->type, Appearances(thing)};
    }
    level.numThings = thingList.count;
    level.things = things;
    // AddProblem raises exactly one of these counters for each problem it links, so their sum is
    // the length of the list walked below.
    int32_t count = thingCheck.errors + thingCheck.warnings;
    HtmlProblem *problems = static_cast<HtmlProblem *>(Block(count, sizeof(HtmlProblem)));
    int32_t at = 0;
    for (const ThingProblem *p = thingCheck.firstProblem; p != nullptr; p = p->next) {
        char text[problemTextSize];
        FormatProblemText(text, sizeof text, p);
        // The text buffer is gone after each pass, so the record needs its own copy.
        problems[at++] = HtmlProblem{p->error, p->thing, CopyText(text), p->check};
    }
    level.numProblems = count;
    level.problems = problems;
    level.errors = thingCheck.errors;
    level.warnings = thingCheck.warnings;
    TakeSkills(level.single, thingCheck.single);
    TakeSkills(level.coop, thingCheck.coop);
}

void WriteThingCheckPage(const char *fileName, const char *wadName)
{
    HtmlLevel level{};
    TakeCheckedLevel(level);
    HtmlReport report{};
    report.wadName = wadName;
    report.numLevels = 1;
    // The report only points at the local level, so both must last until EndHtmlReport returns.
    report.levels = &level;
    BeginHtmlReport(fileName, report);
    PrintCheckJson(dataFile, true);
    EndHtmlReport();
}
