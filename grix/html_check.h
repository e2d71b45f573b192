// SPDX-License-Identifier: GPL-2.0-or-later
// The HTML report's records from grix's checks.
#ifndef MOLV_GRIX_HTML_CHECK_H
#define MOLV_GRIX_HTML_CHECK_H

#include "grix/html_report.h"

struct SkillTotals;

// Called by the reports: the balance and ratios of five skills' totals.
// Cannot fail.
void TakeSkills(HtmlSkill *skills, const SkillTotals *totals);

// Called after CheckThings: the records of the level just checked, in blocks
// of their own. Cannot fail but for memory.
void TakeCheckedLevel(HtmlLevel &level);

// Called by CHECK_THINGS with --html while the WAD is open: the means of
// the ratios of the WAD's levels, each from its own THINGS lump. Cannot
// fail but for a failed read.
void GatherWadMeans();

// Called by CHECK_THINGS with --html once the level is checked: writes the
// page of the level of wadName, with the means of the WAD's levels, to
// fileName. A file that cannot be written ends the run through ProgramError.
void WriteThingCheckPage(const char *fileName, const char *wadName);

// Called by CHECK_WAD with --html, while the WAD is open and before the first
// level is checked: the page of levelCount levels of wadName. Levels named
// (allLevels false) take the means of all the WAD's levels from their THINGS
// lumps, as GatherWadMeans does; with all of them, each level's own figures
// make the means. Cannot fail but for memory or a failed read.
void BeginWadCheckPage(const char *wadName, int32_t levelCount, bool allLevels);
// Called by CHECK_WAD after each level's CheckThings: the level's records and
// JSON object for the page. Cannot fail but for memory.
void TakeWadCheckLevel();
// Called by CHECK_WAD once the last level is taken, with the totals of all of
// them: writes the page to fileName, its JSON that of CHECK_WAD --json. A file
// that cannot be written ends the run through ProgramError.
void WriteWadCheckPage(const char *fileName, int32_t errors, int32_t warnings);

#endif
