// SPDX-License-Identifier: GPL-2.0-or-later
// CHECK_WAD: the things of every level of a WAD, or of the levels named,
// each checked from its own THINGS lump and reported in turn, and with
// --html all on one page.
#include "base/errors.h"
#include "grix/grix.h"
#include "grix/html_check.h"
#include "grix/thing_check.h"
#include "things/things.h"
#include "wad/level_lumps.h"
#include "wad/level_map.h"
#include "wad/wad.h"

#include <cctype>
#include <cstring>
#include <strings.h>

// The lines the things have in the file EXTRACT_THINGS writes (after its
// header and count lines), so that a report and an extracted file agree.
static void NoteExtractedLines(int32_t count)
{
    thingLineNotes = static_cast<ThingLineNote *>(MustAlloc(sizeof(ThingLineNote) * static_cast<size_t>(count)));
    for (int32_t i = 0; i < count; ++i)
        thingLineNotes[i] = ThingLineNote{i + 3, true};
}

// One level from its marker to its report. ExMy levels are Doom 1 levels,
// MAPxx levels Doom II levels.
static void CheckWadLevel(const LumpEntry *marker, bool json, bool first)
{
    TakeLevelLumps(marker);
    LoadThingsLump();
    LoadMapLumps();
    LoadLevelMap();
    NoteExtractedLines(thingList.count);
    CheckThings(LevelRules{marker->name[0] == 'E', lumpDirectory.firstLump, lumpDirectory.pwad});
    if (json)
        PrintLevelJson(stdout, first, false);
    else
        PrintLevelText();
}

static bool IsNamed(const char *marker, char **levelNames, int levelCount)
{
    if (levelCount == 0)
        return true;
    for (int i = 0; i < levelCount; ++i)
        if (strcasecmp(marker, levelNames[i]) == 0)
            return true;
    return false;
}

// Every name is looked up before the first report, so that a wrong one is
// refused alone.
static void RefuseMissingLevels(const char *wadFileName, char **levelNames, int levelCount)
{
    for (int i = 0; i < levelCount; ++i) {
        bool found = false;
        for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr && !found; entry = NextLump(entry))
            found = IsLevelMarker(entry->name) && strcasecmp(entry->name, levelNames[i]) == 0;
        if (found)
            continue;
        char name[9];
        size_t length = 0;
        for (; levelNames[i][length] != '\0' && length < sizeof name - 1; ++length)
            name[length] = static_cast<char>(toupper(static_cast<unsigned char>(levelNames[i][length])));
        name[length] = '\0';
        ProgramError("level %s not found in WAD file \"%s\"", name, wadFileName);
    }
}

int RunWadCheck(const char *wadFileName, char **levelNames, int levelCount)
{
    RefuseMissingLevels(wadFileName, levelNames, levelCount);
    if (htmlReportName != nullptr) {
        int32_t checked = 0;
        for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr; entry = NextLump(entry))
            checked += IsLevelMarker(entry->name) && IsNamed(entry->name, levelNames, levelCount) ? 1 : 0;
        BeginWadCheckPage(wadFileName, checked, levelCount == 0);
    }
    if (jsonReport)
        PrintWadJsonStart(stdout, wadFileName, false);
    int levels = 0;
    int32_t errors = 0, warnings = 0;
    for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr; entry = NextLump(entry)) {
        if (!IsLevelMarker(entry->name) || !IsNamed(entry->name, levelNames, levelCount))
            continue;
        CheckWadLevel(entry, jsonReport, levels == 0);
        if (htmlReportName != nullptr)
            TakeWadCheckLevel();
        errors += thingCheck.errors;
        warnings += thingCheck.warnings;
        ++levels;
    }
    CloseWad();
    // Before the summary, so that a page that cannot be written leaves a
    // report without its end and one line of failure.
    if (htmlReportName != nullptr)
        WriteWadCheckPage(htmlReportName, errors, warnings);
    PrintWadEnd(wadFileName, levels, errors, warnings, jsonReport);
    return errors > 0 ? exitCheckErrors : exitSuccess;
}
