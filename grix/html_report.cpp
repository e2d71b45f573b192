// SPDX-License-Identifier: GPL-2.0-or-later
// The check report's page: the game buttons, the list of levels, each level's
// map, problems and balance, the damage model, the JSON report and the script.
#include "grix/html_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Writes the check report as one HTML page through reportPage, the stream the map code prints to
// as well, so only one page can be under way at a time. Figures come first: SetSkillRatios derives
// a skill's ratios from its totals, AddLevelToMeans sums them level by level, and FinishWadMeans
// turns the sums into means. BeginHtmlReport then writes everything up to an opened JSON script
// element, the caller writes the JSON into it, and EndHtmlReport closes the element and the page.
OutputFile reportPage;

// Indexed by mode, 0 for single player and 1 for co-operative. The short names build the page's
// keys, such as single-3, which the buttons and the table rows must spell alike.
static const char *const modeNames[2] = {"single", "coop"};
static const char *const modeTitles[2] = {"Single player", "Co-operative"};
// In the order of the index that Ratio and MeanRatio take; a change here must be made in both.
static const char *const ratioKeys[3] = {"damage_per_health", "health_per_monster", "armour_per_monster"};

// Needs the kills and the other totals filled in first. Ammunition damage arrives in halves, hence
// the division by 2: 2700 halves against 600 monster health is 1350 / 600 = 2.25. Without kills
// the three ratios are 0.
void SetSkillRatios(HtmlSkill &skill)
{
    if (skill.kills == 0) {
        skill.damagePerHealth = skill.healthPerMonster = skill.armourPerMonster = 0;
        return;
    }
    // A kill without health (none in the engine's table) leaves the damage
    // ratio at 0 rather than dividing by it.
    skill.damagePerHealth =
        skill.monsterHealth > 0 ? static_cast<double>(skill.ammoDamageHalves) / 2.0 / skill.monsterHealth : 0;
    skill.healthPerMonster = static_cast<double>(skill.health) / skill.kills;
    skill.armourPerMonster = static_cast<double>(skill.armour) / skill.kills;
}

// Until FinishMean runs, the fields of mean hold sums, not means. Ratios are summed, not totals,
// so each level weighs the same whatever its size: levels at 1.0 and 3.0 give 2.0.
static void AddToMean(HtmlMean &mean, const HtmlSkill &skill)
{
    // A level without monsters on this skill has no ratio to offer; counting its zeros would drag
    // the mean down.
    if (skill.kills == 0)
        return;
    ++mean.levels;
    mean.damagePerHealth += skill.damagePerHealth;
    mean.healthPerMonster += skill.healthPerMonster;
    mean.armourPerMonster += skill.armourPerMonster;
}

// Both arrays must hold five skills with their ratios already set. Each skill keeps its own count
// of levels, since a level may have monsters on one skill and none on another.
void AddLevelToMeans(HtmlReport &report, const HtmlSkill *single, const HtmlSkill *coop)
{
    for (int i = 0; i < 5; ++i) {
        AddToMean(report.meanSingle[i], single[i]);
        AddToMean(report.meanCoop[i], coop[i]);
    }
}

// Divides in place, so it must run once, after the last level is added: a sum of 6 over 3 levels
// becomes 2, and a second run would make that 0.67.
static void FinishMean(HtmlMean &mean)
{
    // No level had a kill on this skill: the sums stay 0, and the table tells this case by the
    // zero count.
    if (mean.levels == 0)
        return;
    mean.damagePerHealth /= mean.levels;
    mean.healthPerMonster /= mean.levels;
    mean.armourPerMonster /= mean.levels;
}

void FinishWadMeans(HtmlReport &report)
{
    for (int i = 0; i < 5; ++i) {
        FinishMean(report.meanSingle[i]);
        FinishMean(report.meanCoop[i]);
    }
    // Set even when no level counted towards a mean; from here on the charts draw the second bar
    // and the tables look at each skill's count.
    report.haveMeans = true;
}

static double Ratio(const HtmlSkill &skill, int which)
{
    return which == 0 ? skill.damagePerHealth : which == 1 ? skill.healthPerMonster : skill.armourPerMonster;
}

static double MeanRatio(const HtmlMean &mean, int which)
{
    return which == 0 ? mean.damagePerHealth : which == 1 ? mean.healthPerMonster : mean.armourPerMonster;
}

// The button written as pressed, single player skill 3, must agree with three other places:
// data-game on the html element, the row marked chosen in the balance table, and openingGameBit in
// the map code.
static void WriteGameButtons()
{
    fputs("<nav class=\"games\" aria-label=\"game\">\n", reportPage.stream);
    for (int mode = 0; mode < 2; ++mode) {
        fprintf(reportPage.stream, "<span>%s, skill</span>", modeTitles[mode]);
        for (int skill = 1; skill <= 5; ++skill)
            fprintf(reportPage.stream, "<button type=\"button\" data-game=\"%s-%d\" aria-pressed=\"%s\">%d</button>",
                    modeNames[mode], skill, mode == 0 && skill == 3 ? "true" : "false", skill);
        fputs("\n", reportPage.stream);
    }
    fputs("<button type=\"button\" data-game=\"deathmatch\" aria-pressed=\"false\">Deathmatch</button>\n"
          "<span class=\"legend\"><i class=\"k2\"></i>player starts <i class=\"k4\"></i>monsters "
          "<i class=\"k15\"></i>other things <i class=\"ke\"></i>error <i class=\"kw\"></i>warning</span>\n"
          "</nav>\n",
          reportPage.stream);
}

static void WriteLevelList(const HtmlReport &report)
{
    fputs("<nav class=\"levels\" aria-label=\"levels\"><table>\n"
          "<tr><th>level</th><th>things</th><th>errors</th><th>warnings</th></tr>\n",
          reportPage.stream);
    for (int32_t i = 0; i < report.numLevels; ++i) {
        const HtmlLevel &level = report.levels[i];
        // The link's target is the id that WriteLevel gives the level's section, so both must
        // build it from the name in the same way.
        fprintf(reportPage.stream,
                "<tr><td><a href=\"#level-%s\" data-open-level=\"%s\">%s</a></td><td>%d</td>"
                "<td class=\"%s\">%d</td><td class=\"%s\">%d</td></tr>\n",
                level.name, level.name, level.name, level.numThings, level.errors > 0 ? "error" : "", level.errors,
                level.warnings > 0 ? "warning" : "", level.warnings);
    }
    fputs("</table></nav>\n", reportPage.stream);
}

// The list starts at 0 so that the number shown is the problem's index k, the same one that its
// ring on the map carries in data-problem.
static void WriteProblemList(const HtmlLevel &level)
{
    fputs("<ol class=\"problems\" start=\"0\">\n", reportPage.stream);
    for (int32_t k = 0; k < level.numProblems; ++k) {
        const HtmlProblem &problem = level.problems[k];
        const char *severity = problem.error ? "error" : "warning";
        fprintf(reportPage.stream, "<li data-problem-item=\"%d\" class=\"%s\"", k, severity);
        // A negative thing marks a problem tied to no single thing: it gets no position and no
        // keyboard focus here, just as it gets no ring on the map.
        if (problem.thing >= 0) {
            const HtmlThing &thing = level.things[problem.thing];
            // The y is negated as in the map's SVG, so that the position is in the drawing's own
            // coordinates.
            fprintf(reportPage.stream, " data-x=\"%d\" data-y=\"%d\" tabindex=\"0\"", thing.x, -thing.y);
        }
        fprintf(reportPage.stream, "><b>%s</b> <code>", severity);
        WriteHtmlText(problem.check);
        fputs("</code> ", reportPage.stream);
        WriteHtmlText(problem.text);
        fputs("</li>\n", reportPage.stream);
    }
    if (level.numProblems == 0)
        fputs("<li class=\"none\">No problems.</li>\n", reportPage.stream);
    fputs("</ol>\n", reportPage.stream);
}

// The damage ratio of each skill beside the WAD's mean, as bars.
static void WriteChart(const HtmlSkill *skills, const HtmlMean *means, bool haveMeans)
{
    // The highest value among the level's bars and the means sets the scale, so the two kinds can
    // be compared. Each mode's chart finds its own, so heights do not compare between charts.
    double top = 0;
    for (int i = 0; i < 5; ++i)
        top = std::max({top, skills[i].damagePerHealth, haveMeans ? means[i].damagePerHealth : 0.0});
    fputs("<svg class=\"chart\" viewBox=\"0 0 500 190\" role=\"img\" "
          "aria-label=\"ammunition damage per monster health, by skill\">\n",
          reportPage.stream);
    for (int i = 0; i < 5; ++i) {
        // Skills stand 96 apart; two bars of 36 set 38 apart take 74 of that. The last skill
        // starts at 404 and ends at 478, within the width of 500.
        int x = 20 + i * 96;
        for (int bar = 0; bar < (haveMeans ? 2 : 1); ++bar) {
            double value = bar == 0 ? skills[i].damagePerHealth : means[i].damagePerHealth;
            // The tallest bar is 140 high and bars stand on y 160, leaving room above for the
            // figure. With top 3.0, a value of 1.5 gives 70. When all values are 0, the test
            // avoids dividing 0 by 0.
            int height = top > 0 ? static_cast<int>(value / top * 140 + 0.5) : 0;
            fprintf(reportPage.stream,
                    "<rect class=\"%s\" x=\"%d\" y=\"%d\" width=\"36\" height=\"%d\"/>"
                    "<text x=\"%d\" y=\"%d\">%.2f</text>\n",
                    bar == 0 ? "level" : "mean", x + bar * 38, 160 - height, height, x + bar * 38 + 18, 154 - height,
                    value);
        }
        // Half of the pair's 74 is 37, the middle of the two bars.
        fprintf(reportPage.stream, "<text class=\"skill\" x=\"%d\" y=\"180\">skill %d</text>\n", x + 37, i + 1);
    }
    fputs("</svg>\n", reportPage.stream);
}

// Prints a count of halves exactly, with no floating point: 45 gives 22.5 and 44 gives 22. The
// count is expected not to be negative.
static void WriteHalves(int64_t halves)
{
    fprintf(reportPage.stream, "%lld%s", static_cast<long long>(halves / 2), halves % 2 != 0 ? ".5" : "");
}

static void WriteBalanceTable(const HtmlSkill *skills, const HtmlMean *means, bool haveMeans, int mode)
{
    fputs("<table class=\"figures\">\n<tr><th>skill</th><th>kills</th><th>monster health</th>"
          "<th>ammo damage</th><th>damage / health</th><th>WAD mean</th><th>health / monster</th>"
          "<th>WAD mean</th><th>armour / monster</th><th>WAD mean</th></tr>\n",
          reportPage.stream);
    for (int i = 0; i < 5; ++i) {
        const HtmlSkill &skill = skills[i];
        fprintf(reportPage.stream, "<tr data-skill=\"%s-%d\"%s><td>%d</td><td>%d</td><td>%lld</td><td>",
                modeNames[mode], i + 1, mode == 0 && i == 2 ? " class=\"chosen\"" : "", i + 1, skill.kills,
                static_cast<long long>(skill.monsterHealth));
        WriteHalves(skill.ammoDamageHalves);
        fputs("</td>", reportPage.stream);
        for (int which = 0; which < 3; ++which) {
            fprintf(reportPage.stream, "<td data-ratio=\"%s\">%.2f</td>", ratioKeys[which], Ratio(skill, which));
            // A dash sets a skill on which no level has monsters apart from a true mean of 0.00.
            if (haveMeans && means[i].levels > 0)
                fprintf(reportPage.stream, "<td data-mean=\"%s\">%.2f</td>", ratioKeys[which],
                        MeanRatio(means[i], which));
            else
                fprintf(reportPage.stream, "<td data-mean=\"%s\">&ndash;</td>", ratioKeys[which]);
        }
        fputs("</tr>\n", reportPage.stream);
    }
    fputs("</table>\n", reportPage.stream);
}

static void WriteBalance(const HtmlReport &report, const HtmlLevel &level)
{
    // Both modes are written into the page, each in a block whose class is the mode's name.
    for (int mode = 0; mode < 2; ++mode) {
        const HtmlSkill *skills = mode == 0 ? level.single : level.coop;
        const HtmlMean *means = mode == 0 ? report.meanSingle : report.meanCoop;
        fprintf(reportPage.stream, "<div class=\"balance %s\">\n<h3>%s: ammunition damage per monster health</h3>\n",
                modeNames[mode], modeTitles[mode]);
        WriteChart(skills, means, report.haveMeans);
        WriteBalanceTable(skills, means, report.haveMeans, mode);
        fputs("</div>\n", reportPage.stream);
    }
    fputs("<p class=\"balance deathmatch\">A deathmatch game counts no kills: the tables are those of "
          "single player and co-operative games.</p>\n",
          reportPage.stream);
}

static void WriteLevel(const HtmlReport &report, const HtmlLevel &level)
{
    fprintf(reportPage.stream,
            "<section class=\"level\" data-level=\"%s\" id=\"level-%s\">\n<h2>%s</h2>\n"
            "<p>%d things, %d linedefs; %d error%s, %d warning%s.</p>\n<div class=\"view\">\n",
            level.name, level.name, level.name, level.numThings, level.numLines, level.errors,
            level.errors == 1 ? "" : "s", level.warnings, level.warnings == 1 ? "" : "s");
    WriteLevelMap(level);
    WriteProblemList(level);
    fputs("</div>\n", reportPage.stream);
    WriteBalance(report, level);
    fputs("</section>\n", reportPage.stream);
}

static void WriteModel(const HtmlReport &report)
{
    // This text is fixed, not built from the figures used in the sums: a change to how the balance
    // is counted must be made here by hand too.
    fputs("<section class=\"model\">\n<h2>How the balance is worked out</h2>\n"
          "<p>Monster health is the spawn health of every monster that counts for the kill percentage. "
          "Ammunition is what the level's pickups, backpacks and weapons give, doubled on skills 1 and 5 as "
          "the engine does; its damage is the average of the engine's random rolls: a bullet 10, a shell 70 "
          "(7 pellets), a rocket 90 on a direct hit plus 128 of blast, a cell 22.5 (plasma). Health and "
          "armour are what the pickups give a player who has none. Left out: monsters that spawn or revive "
          "others, splash damage on groups, and monsters fighting one another.</p>\n",
          reportPage.stream);
    if (report.haveMeans)
        fputs("<p>A WAD mean is the mean of the ratios of the WAD's levels that have a monster on that "
              "skill, each level checked with its own things.</p>\n",
              reportPage.stream);
    else
        fputs("<p>The WAD means are absent from this report.</p>\n", reportPage.stream);
    fputs("<p>The map is drawn with the mouse: the wheel zooms, dragging moves it; a problem in the list "
          "centres the map on its thing. Deathmatch shows the things of skill 3, the engine's default.</p>\n"
          "</section>\n",
          reportPage.stream);
}

// Returns with the file open and inside the JSON script element, so the caller must write the JSON
// next and then call EndHtmlReport. The means must be finished before this call, as the tables are
// written here.
void BeginHtmlReport(const char *fileName, const HtmlReport &report)
{
    OpenOutputFile(reportPage, fileName);
    // The first level is read only when there is exactly one, so a report of no levels is titled
    // without touching the array.
    const char *title = report.wholeWad || report.numLevels != 1 ? "all levels" : report.levels[0].name;
    fputs("<!DOCTYPE html>\n<html lang=\"en\" data-game=\"single-3\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>",
          reportPage.stream);
    fprintf(reportPage.stream, "Check of %s, ", title);
    WriteHtmlText(report.wadName);
    // The style sheet goes through %s, not into the format itself, so percent signs in it are
    // printed as they are.
    fprintf(reportPage.stream, "</title>\n<style>\n%s</style>\n</head>\n<body>\n<header>\n<h1>Check of %s, <code>",
            reportStyle, title);
    WriteHtmlText(report.wadName);
    fputs("</code></h1>\n", reportPage.stream);
    WriteGameButtons();
    fputs("</header>\n<main>\n", reportPage.stream);
    if (report.wholeWad)
        WriteLevelList(report);
    for (int32_t i = 0; i < report.numLevels; ++i)
        WriteLevel(report, report.levels[i]);
    WriteModel(report);
    fputs("</main>\n<script type=\"application/json\" id=\"report\">", reportPage.stream);
}

// Its first output ends the JSON element, so nothing may be added to the JSON afterwards.
void EndHtmlReport()
{
    fprintf(reportPage.stream, "</script>\n<script>\n%s</script>\n</body>\n</html>\n", reportScript);
    CloseOutputFile(reportPage);
}
