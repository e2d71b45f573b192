// SPDX-License-Identifier: GPL-2.0-or-later
// LIST_LEVELS: every level marker of the WAD with its thing count and whether
// molv and grix can edit it.
#include "grix/grix.h"
#include "wad/level_lumps.h"
#include "wad/wad.h"

#include <cstdio>
#include <cstring>

static bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLevelMarker(const char *name)
{
    if (name[0] == 'E' && IsDigit(name[1]) && name[2] == 'M' && IsDigit(name[3]) && name[4] == '\0')
        return true;
    return strncmp(name, "MAP", 3) == 0 && IsDigit(name[3]) && IsDigit(name[4]) && name[5] == '\0';
}

// Which of the editable levels' names a marker met so far had, so that the
// first of each name is known without a search back through the directory.
// Set and read by NotEditable, for one listing.
static bool markerSeen[3][9];

// Why the level cannot be edited, or none when it can: the reasons for which
// EXTRACT_THINGS would refuse it, with fault holding the text of one.
static const char *NotEditable(const LumpEntry *marker, char *fault, size_t size)
{
    const char *name = marker->name;
    if (name[0] != 'E' || name[1] < '1' || name[1] > '3' || name[3] < '1')
        return "molv and grix take episodes 1 to 3, levels 1 to 9";
    bool &seen = markerSeen[name[1] - '1'][name[3] - '1'];
    if (seen)
        return "an earlier marker of the same name is the one edited";
    seen = true;
    if (levelLumps.thingsIndex < 0)
        return "no THINGS lump";
    if (LevelLumpsFault(fault, size) != nullptr)
        return fault;
    return ThingsLumpFault(fault, size);
}

void ListLevels(const char *wadFileName)
{
    int levels = 0;
    memset(markerSeen, 0, sizeof markerSeen);
    for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr; entry = NextLump(entry)) {
        if (!IsLevelMarker(entry->name))
            continue;
        ++levels;
        GatherLevelLumps(entry);
        int32_t things = 0;
        if (levelLumps.thingsIndex >= 0 && levelLumps.lumps[levelLumps.thingsIndex].entry->size > 0)
            things = levelLumps.lumps[levelLumps.thingsIndex].entry->size / 10;
        char fault[levelFaultSize];
        const char *reason = NotEditable(entry, fault, sizeof fault);
        if (reason == nullptr)
            printf("%-5s  %5d things  editable\n", entry->name, things);
        else
            printf("%-5s  %5d things  not editable: %s\n", entry->name, things, reason);
    }
    if (levels == 0)
        printf("No levels in WAD file \"%s\".\n", wadFileName);
}
