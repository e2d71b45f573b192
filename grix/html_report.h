// SPDX-License-Identifier: GPL-2.0-or-later
// The check report as one self-contained HTML page: the records it is made
// from and its writer.
//
// The page's contract for scripts, kept as the JSON report's fields are:
//   data-thing="I"        an SVG marker per thing, I its 0-based index in
//                         file order; markers of things absent from the game
//                         shown carry the class "off" (display: none)
//   data-problem="K"      a ring per problem of a thing, K its place in the
//                         report's order from 0
//   data-problem-item="K" an entry of the problem list per problem
//   data-game="G"         a button per game (single-N, coop-N with N the
//                         skill 1 to 5, deathmatch); the root element's
//                         data-game names the game shown, single-3 at first
//   data-level="E1M1"     a section per level
//   script#report         the JSON report, "</" written as "<\/"
#ifndef MOLV_GRIX_HTML_REPORT_H
#define MOLV_GRIX_HTML_REPORT_H

#include "base/output_path.h"

#include <cstdint>

struct HtmlLine {
    int16_t x1, y1, x2, y2;
    bool twoSided;
};

struct HtmlThing {
    int16_t x, y, angle, type;
    uint16_t games;   // the games it appears in, as Appearances gives them
};

struct HtmlProblem {
    bool error;
    int32_t thing;      // its index, -1 for the level as a whole
    const char *text;   // the text report's line after severity and check
    const char *check;
};

// One skill's balance, and the ratios the reports give for it.
struct HtmlSkill {
    int32_t kills;
    int64_t monsterHealth;
    int64_t ammoDamageHalves;
    int64_t health;
    int64_t armour;
    double damagePerHealth;
    double healthPerMonster;
    double armourPerMonster;
};

// The mean of the ratios of the levels of a WAD that have a monster on the
// skill (their sum until FinishWadMeans); levels counts them (0: no mean).
struct HtmlMean {
    int32_t levels;
    double damagePerHealth;
    double healthPerMonster;
    double armourPerMonster;
};

struct HtmlLevel {
    const char *name;
    int32_t numLines;
    const HtmlLine *lines;
    int32_t numThings;
    const HtmlThing *things;
    int32_t numProblems;
    const HtmlProblem *problems;
    int32_t errors;
    int32_t warnings;
    HtmlSkill single[5];
    HtmlSkill coop[5];
};

struct HtmlReport {
    const char *wadName;
    bool wholeWad;   // CHECK_WAD: the list of levels, every section
    int32_t numLevels;
    const HtmlLevel *levels;
    bool haveMeans;   // false: the page says the means are absent
    HtmlMean meanSingle[5];
    HtmlMean meanCoop[5];
};

// Called by the reports: the ratios of a skill's totals, 0 without a monster.
void SetSkillRatios(HtmlSkill &skill);

// Called for each level of the WAD: adds the level's ratios of each skill
// that has a monster to the sums of the report's means; FinishWadMeans then
// makes means of them. Cannot fail.
void AddLevelToMeans(HtmlReport &report, const HtmlSkill *single, const HtmlSkill *coop);
void FinishWadMeans(HtmlReport &report);

// The page being written. Set by BeginHtmlReport, ended by EndHtmlReport;
// the writer's parts write to its stream.
extern OutputFile reportPage;

// Called by CHECK_THINGS and CHECK_WAD with --html: writes the page to
// fileName as every output is written (never half-written), up to the
// element that holds the JSON report, which the caller then writes into
// reportPage.stream with "</" as "<\/"; EndHtmlReport ends the page and moves it
// over its target. A failure ends the run with "unable to create output
// file" or "error writing output file".
void BeginHtmlReport(const char *fileName, const HtmlReport &report);
void EndHtmlReport();

// Called by the writer: the level's map as SVG with its markers and rings.
void WriteLevelMap(const HtmlLevel &level);

// Called by the writer's parts: text as HTML, into the page.
void WriteHtmlText(const char *text);

// Called by the writer: the style sheet and the script of the page.
extern const char *const reportStyle;
extern const char *const reportScript;

#endif
