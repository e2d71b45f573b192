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

// Why the level cannot be edited, or none when it can.
static const char *NotEditable(const LumpEntry *marker)
{
    const char *name = marker->name;
    if (name[0] != 'E' || name[1] < '1' || name[1] > '3' || name[3] < '1')
        return "molv and grix take episodes 1 to 3, levels 1 to 9";
    if (FindLump(lumpDirectory.firstLump, name) != marker)
        return "an earlier marker of the same name is the one edited";
    if (levelLumps.thingsIndex < 0)
        return "no THINGS lump";
    return nullptr;
}

void ListLevels(const char *wadFileName)
{
    int levels = 0;
    for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr; entry = entry->next) {
        if (!IsLevelMarker(entry->name))
            continue;
        ++levels;
        GatherLevelLumps(entry);
        int32_t things = 0;
        if (levelLumps.thingsIndex >= 0 && levelLumps.lumps[levelLumps.thingsIndex].entry->size > 0)
            things = levelLumps.lumps[levelLumps.thingsIndex].entry->size / 10;
        const char *reason = NotEditable(entry);
        if (reason == nullptr)
            printf("%-5s  %5d things  editable\n", entry->name, things);
        else
            printf("%-5s  %5d things  not editable: %s\n", entry->name, things, reason);
    }
    if (levels == 0)
        printf("No levels in WAD file \"%s\".\n", wadFileName);
}
