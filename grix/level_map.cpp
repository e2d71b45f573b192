// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding the level's own map lumps (vertexes, linedefs, sidedefs, sectors)
// for the thing checks.
#include "base/errors.h"
#include "grix/grix.h"
#include "grix/thing_check.h"
#include "wad/wad.h"

#include <cstring>

LevelMap levelMap;

// The level's own lump of that name, which must be there: the checks cannot
// tell where a thing stands without it.
static const LevelLump &RequireLump(const char *name)
{
    for (int i = 0; i < levelLumps.count; ++i)
        if (strcmp(levelLumps.lumps[i].entry->name, name) == 0)
            return levelLumps.lumps[i];
    ProgramError("level %s has no %s lump", levelLumps.levelName, name);
}

static uint16_t Short(const uint8_t *at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// Room for count values; a lump of no whole record gets none.
static uint16_t *Shorts(int32_t count)
{
    if (count == 0)
        return nullptr;
    return static_cast<uint16_t *>(MustAlloc(sizeof(uint16_t) * static_cast<size_t>(count)));
}

void LoadLevelMap()
{
    LevelMap &map = levelMap;
    const LevelLump &vertexes = RequireLump("VERTEXES");
    const LevelLump &linedefs = RequireLump("LINEDEFS");
    const LevelLump &sidedefs = RequireLump("SIDEDEFS");
    const LevelLump &sectors = RequireLump("SECTORS");

    // A part of a record at the end of a lump is no record, as in the engine.
    map.numVertices = vertexes.entry->size / 4;
    map.vertexX = reinterpret_cast<int16_t *>(Shorts(map.numVertices));
    map.vertexY = reinterpret_cast<int16_t *>(Shorts(map.numVertices));
    for (int32_t i = 0; i < map.numVertices; ++i) {
        map.vertexX[i] = static_cast<int16_t>(Short(vertexes.data + 4 * i));
        map.vertexY[i] = static_cast<int16_t>(Short(vertexes.data + 4 * i + 2));
    }

    map.numLinedefs = linedefs.entry->size / 14;
    map.linedefStart = Shorts(map.numLinedefs);
    map.linedefEnd = Shorts(map.numLinedefs);
    map.linedefFlags = Shorts(map.numLinedefs);
    map.linedefFront = Shorts(map.numLinedefs);
    map.linedefBack = Shorts(map.numLinedefs);
    for (int32_t i = 0; i < map.numLinedefs; ++i) {
        const uint8_t *record = linedefs.data + 14 * i;
        map.linedefStart[i] = Short(record);
        map.linedefEnd[i] = Short(record + 2);
        map.linedefFlags[i] = Short(record + 4);
        map.linedefFront[i] = Short(record + 10);
        map.linedefBack[i] = Short(record + 12);
    }

    map.numSidedefs = sidedefs.entry->size / 30;
    map.sidedefSector = Shorts(map.numSidedefs);
    for (int32_t i = 0; i < map.numSidedefs; ++i)
        map.sidedefSector[i] = Short(sidedefs.data + 30 * i + 28);

    map.numSectors = sectors.entry->size / 26;
}
