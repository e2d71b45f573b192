// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the lumps of one level in the WAD, checking where they lie, and
// reading their bytes.
#include "wad/level_lumps.h"
#include "base/errors.h"
#include "wad/wad.h"

#include <cstdio>
#include <cstring>

LevelLumps levelLumps;

// The lumps that make up a DOOM level after its marker.
static const char *const levelLumpNames[] = {
    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
    "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP",
};

static bool IsLevelLumpName(const char *name)
{
    for (const char *levelName : levelLumpNames)
        if (strcmp(name, levelName) == 0)
            return true;
    return false;
}

static bool AlreadyInLevel(const char *name)
{
    for (int i = 0; i < levelLumps.count; ++i)
        if (strcmp(levelLumps.lumps[i].entry->name, name) == 0)
            return true;
    return false;
}

// The size of the WAD, as OpenWad measured it. What it could not measure (a
// pipe) cannot be positioned either, and grix positions at every lump.
static int64_t WadFileSize()
{
    if (lumpDirectory.fileSize < 0)
        ProgramError("WAD file positioning error");
    return lumpDirectory.fileSize;
}

// Every lump is checked against the file before any of them is read, so a
// corrupt directory is refused with its reason instead of with a failed read,
// and no size from it is ever allocated unless the file really holds it.
static void CheckExtent(const LumpEntry *lump, int64_t fileSize)
{
    if (lump->size < 0)
        ProgramError("lump %s of level %s has a negative size", lump->name,
                     levelLumps.levelName);
    if (lump->size == 0)
        return;
    if (lump->offset < 0)
        ProgramError("lump %s of level %s starts before the beginning of the WAD file",
                     lump->name, levelLumps.levelName);
    if (int64_t{lump->offset} + lump->size > fileSize)
        ProgramError("lump %s of level %s reaches past the end of the WAD file", lump->name,
                     levelLumps.levelName);
}

void GatherLevelLumps(const LumpEntry *marker)
{
    LevelLumps &level = levelLumps;
    memcpy(level.levelName, marker->name, sizeof level.levelName - 1);
    level.levelName[sizeof level.levelName - 1] = '\0';
    level.count = 0;
    level.thingsIndex = -1;
    level.lumps[level.count++] = LevelLump{marker, nullptr};
    // A name met a second time cannot belong to the same level; the level
    // ends before it as it ends before any other lump. So a level never has
    // more lumps than there are level lump names.
    for (const LumpEntry *entry = marker->next;
         entry != nullptr && IsLevelLumpName(entry->name) && !AlreadyInLevel(entry->name);
         entry = entry->next) {
        if (strcmp(entry->name, "THINGS") == 0)
            level.thingsIndex = level.count;
        level.lumps[level.count++] = LevelLump{entry, nullptr};
    }
}

void FindLevelLumps(int16_t game, int16_t level, const char *wadFileName)
{
    char name[levelMarkerSize];
    LevelMarkerName(game, level, name);
    const LumpEntry *marker = FindLump(lumpDirectory.firstLump, name);
    if (marker == nullptr)
        ProgramError("level %s not found in WAD file \"%s\"", name, wadFileName);
    GatherLevelLumps(marker);
    if (levelLumps.thingsIndex < 0)
        ProgramError("level %s has no THINGS lump", levelLumps.levelName);

    int64_t fileSize = WadFileSize();
    for (int i = 0; i < levelLumps.count; ++i)
        CheckExtent(levelLumps.lumps[i].entry, fileSize);
}

uint8_t *ReadLumpData(const LumpEntry *lump)
{
    if (lump->size == 0)
        return nullptr;
    uint8_t *data = static_cast<uint8_t *>(MustAlloc(static_cast<size_t>(lump->size)));
    SeekWad(lump->offset);
    ReadWadBytes(data, lump->size);
    return data;
}

void LoadOtherLumps()
{
    for (int i = 0; i < levelLumps.count; ++i) {
        LevelLump &lump = levelLumps.lumps[i];
        lump.data = i == levelLumps.thingsIndex ? nullptr : ReadLumpData(lump.entry);
    }
}

const LevelLump &RequireLevelLump(const char *name)
{
    for (int i = 0; i < levelLumps.count; ++i)
        if (strcmp(levelLumps.lumps[i].entry->name, name) == 0)
            return levelLumps.lumps[i];
    ProgramError("level %s has no %s lump", levelLumps.levelName, name);
}
