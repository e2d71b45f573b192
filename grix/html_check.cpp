// SPDX-License-Identifier: GPL-2.0-or-later
// The records of the HTML report from the check just made: the level's
// linedefs, its things with the games they appear in, the problems and the
// balance of each skill.
#include "base/errors.h"
#include "grix/doom2_rules.h"
#include "grix/grix.h"
#include "grix/html_check.h"
#include "grix/html_report.h"
#include "grix/map_grid.h"
#include "grix/thing_check.h"
#include "things/things.h"
#include "wad/layout.h"
#include "wad/level_lumps.h"
#include "wad/level_map.h"
#include "wad/wad.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
        line.twoSided = levelMap.linedefBack[i] < levelMap.numSidedefs;
    }
    level.numLines = count;
    level.lines = lines;
}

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

void TakeCheckedLevel(HtmlLevel &level)
{
    level.name = CopyText(levelLumps.levelName);
    TakeLines(level);
    HtmlThing *things = static_cast<HtmlThing *>(Block(thingList.count, sizeof(HtmlThing)));
    for (int32_t i = 0; i < thingList.count; ++i) {
        const Thing *thing = checkedThings[i];
        things[i] = HtmlThing{thing->x, thing->y, thing->angle, thing->type, Appearances(thing)};
    }
    level.numThings = thingList.count;
    level.things = things;
    int32_t count = thingCheck.errors + thingCheck.warnings;
    HtmlProblem *problems = static_cast<HtmlProblem *>(Block(count, sizeof(HtmlProblem)));
    int32_t at = 0;
    for (const ThingProblem *p = thingCheck.firstProblem; p != nullptr; p = p->next) {
        char text[problemTextSize];
        FormatProblemText(text, sizeof text, p);
        problems[at++] = HtmlProblem{p->error, p->thing, CopyText(text), p->check};
    }
    level.numProblems = count;
    level.problems = problems;
    level.errors = thingCheck.errors;
    level.warnings = thingCheck.warnings;
    TakeSkills(level.single, thingCheck.single);
    TakeSkills(level.coop, thingCheck.coop);
}

// The page of CHECK_THINGS. GatherWadMeans sets its means, while the WAD is
// open; WriteThingCheckPage the rest.
static HtmlReport thingCheckPage;

// A level's own things, or none when its THINGS lump cannot be read as
// things: the mean then leaves the level out rather than fail the check of
// another one.
static int32_t ReadLevelThings(const Thing **&things)
{
    if (levelLumps.thingsIndex < 0)
        return 0;
    const LumpEntry *lump = levelLumps.lumps[levelLumps.thingsIndex].entry;
    if (lump->size <= 0 || lump->size % thingRecordBytes != 0 || lump->offset < 0 || lumpDirectory.fileSize < 0 ||
        int64_t{lump->offset} + lump->size > lumpDirectory.fileSize)
        return 0;
    const uint8_t *bytes = ReadLumpData(lump);
    int32_t count = lump->size / thingRecordBytes;
    Thing *records = static_cast<Thing *>(MustAlloc(sizeof(Thing) * static_cast<size_t>(count)));
    things = static_cast<const Thing **>(MustAlloc(sizeof(Thing *) * static_cast<size_t>(count)));
    for (int32_t i = 0; i < count; ++i) {
        DecodeThingRecord(bytes + thingRecordBytes * i, &records[i]);
        things[i] = &records[i];
    }
    return count;
}

// The means of report from every level of the open WAD, each from its own
// THINGS lump.
static void GatherMeans(HtmlReport &report)
{
    LevelLumps checkedLevel = levelLumps;
    for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr; entry = NextLump(entry)) {
        if (!IsLevelMarker(entry->name))
            continue;
        GatherLevelLumps(entry);
        const Thing **things = nullptr;
        int32_t count = ReadLevelThings(things);
        // A Doom 1 level loads nothing from its first Doom II monster on.
        if (entry->name[0] == 'E')
            count = LoadedThings(things, count);
        if (count == 0)
            continue;
        SkillTotals singleTotals[5], coopTotals[5];
        AddUpSkills(things, count, singleTotals, coopTotals);
        HtmlSkill single[5], coop[5];
        TakeSkills(single, singleTotals);
        TakeSkills(coop, coopTotals);
        AddLevelToMeans(report, single, coop);
    }
    levelLumps = checkedLevel;
}

void GatherWadMeans()
{
    GatherMeans(thingCheckPage);
    FinishWadMeans(thingCheckPage);
}

void WriteThingCheckPage(const char *fileName, const char *wadName)
{
    HtmlLevel level{};
    TakeCheckedLevel(level);
    HtmlReport &report = thingCheckPage;
    report.wadName = wadName;
    report.numLevels = 1;
    report.levels = &level;
    BeginHtmlReport(fileName, report);
    PrintCheckJson(reportPage.stream, true);
    EndHtmlReport();
}

// The page of CHECK_WAD: BeginWadCheckPage sets it up, TakeWadCheckLevel
// adds each level checked, WriteWadCheckPage writes it.
static HtmlReport wadCheckPage;
static HtmlLevel *wadCheckLevels;
// Whether the levels checked are all the WAD's, whose own figures then make
// the means.
static bool meansFromCheckedLevels;
// The levels' JSON objects, in the C library's memory stream (its buffer
// given back with free): the page embeds them once the last is checked.
static FILE *wadCheckJson;
static char *wadCheckJsonBytes;
static size_t wadCheckJsonSize;

void BeginWadCheckPage(const char *wadName, int32_t levelCount, bool allLevels)
{
    wadCheckPage.wadName = wadName;
    wadCheckPage.wholeWad = true;
    wadCheckLevels = static_cast<HtmlLevel *>(Block(levelCount, sizeof(HtmlLevel)));
    wadCheckPage.levels = wadCheckLevels;
    meansFromCheckedLevels = allLevels;
    if (!allLevels)
        GatherMeans(wadCheckPage);
    wadCheckJson = open_memstream(&wadCheckJsonBytes, &wadCheckJsonSize);
    if (wadCheckJson == nullptr)
        ProgramError("out of memory");
    PrintWadJsonStart(wadCheckJson, wadName, true);
}

void TakeWadCheckLevel()
{
    HtmlLevel &level = wadCheckLevels[wadCheckPage.numLevels];
    level = HtmlLevel{};
    TakeCheckedLevel(level);
    if (meansFromCheckedLevels)
        AddLevelToMeans(wadCheckPage, level.single, level.coop);
    PrintLevelJson(wadCheckJson, wadCheckPage.numLevels == 0, true);
    ++wadCheckPage.numLevels;
}

void WriteWadCheckPage(const char *fileName, int32_t errors, int32_t warnings)
{
    PrintWadJsonEnd(wadCheckJson, errors, warnings);
    // A memory stream fails only for want of memory.
    if (fclose(wadCheckJson) != 0)
        ProgramError("out of memory");
    FinishWadMeans(wadCheckPage);
    BeginHtmlReport(fileName, wadCheckPage);
    WriteOutputBytes(reportPage, wadCheckJsonBytes, wadCheckJsonSize);
    free(wadCheckJsonBytes);
    EndHtmlReport();
}
