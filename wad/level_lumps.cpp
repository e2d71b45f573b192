// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the lumps of one level in the WAD, checking where they lie, and
// reading their bytes.
#include "wad/level_lumps.h"
#include "base/errors.h"
#include "wad/layout.h"
#include "wad/wad.h"

#include <cstdio>
#include <cstring>

LevelLumps levelLumps;

// The lumps that make up a DOOM level after its marker, with the size of
// their records where 16-bit numbers name them (0 where none do).
struct LevelLumpKind {
    const char *name;
    int32_t recordBytes;
};

static const LevelLumpKind levelLumpKinds[] = {
    {"THINGS", 0},
    {"LINEDEFS", linedefRecordBytes},
    {"SIDEDEFS", sidedefRecordBytes},
    {"VERTEXES", vertexRecordBytes},
    {"SEGS", segRecordBytes},
    {"SSECTORS", subsectorRecordBytes},
    {"NODES", nodeRecordBytes},
    {"SECTORS", sectorRecordBytes},
    {"REJECT", 0},
    {"BLOCKMAP", 0},
};

static const LevelLumpKind *FindLevelLumpKind(const char *name)
{
    for (const LevelLumpKind &kind : levelLumpKinds)
        if (strcmp(name, kind.name) == 0)
            return &kind;
    return nullptr;
}

static bool IsLevelLumpName(const char *name)
{
    return FindLevelLumpKind(name) != nullptr;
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

// Why the lump does not lie within the file, into text, or none.
static const char *ExtentFault(const LumpEntry *lump, int64_t fileSize, char *text, size_t size)
{
    const char *why = nullptr;
    if (lump->size < 0)
        why = "has a negative size";
    else if (lump->size > 0 && lump->offset < 0)
        why = "starts before the beginning of the WAD file";
    else if (lump->size > 0 && int64_t{lump->offset} + lump->size > fileSize)
        why = "reaches past the end of the WAD file";
    if (why == nullptr)
        return nullptr;
    snprintf(text, size, "lump %s of level %s %s", lump->name, levelLumps.levelName, why);
    return text;
}

// Whether the lump holds more than its format can use: whatever lies beyond
// that is read by no engine, and copying or reading it would let a directory
// entry make the programs handle any amount of data.
static bool LargerThanFormat(const LumpEntry *lump, int64_t sectors)
{
    const LevelLumpKind *kind = FindLevelLumpKind(lump->name);
    if (kind == nullptr)
        return false;   // the marker
    if (kind->recordBytes > 0)
        return lump->size / kind->recordBytes > maxIndexedRecords;
    if (strcmp(kind->name, "REJECT") == 0)
        return sectors >= 0 && lump->size > (sectors * sectors + 7) / 8;
    if (strcmp(kind->name, "BLOCKMAP") == 0)
        return int64_t{lump->size} > int64_t{maxBlockmapWords} * 2;
    return false;
}

const char *LevelLumpsFault(char *text, size_t size)
{
    // Every lump is checked against the file before any is judged by its
    // format, so a corrupt directory is refused with its reason, and none of
    // them is ever read unless the file really holds it.
    int64_t fileSize = WadFileSize();
    for (int i = 0; i < levelLumps.count; ++i)
        if (ExtentFault(levelLumps.lumps[i].entry, fileSize, text, size) != nullptr)
            return text;
    // Without a SECTORS lump REJECT cannot be judged; such a level starts in
    // no engine anyway.
    int64_t sectors = -1;
    for (int i = 0; i < levelLumps.count; ++i)
        if (strcmp(levelLumps.lumps[i].entry->name, "SECTORS") == 0)
            sectors = levelLumps.lumps[i].entry->size / sectorRecordBytes;
    for (int i = 0; i < levelLumps.count; ++i) {
        const LumpEntry *lump = levelLumps.lumps[i].entry;
        if (LargerThanFormat(lump, sectors)) {
            snprintf(text, size, "lump %s of level %s is larger than the format allows", lump->name,
                     levelLumps.levelName);
            return text;
        }
    }
    return nullptr;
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
    for (const LumpEntry *entry = NextLump(marker);
         entry != nullptr && IsLevelLumpName(entry->name) && !AlreadyInLevel(entry->name); entry = NextLump(entry)) {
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
    TakeLevelLumps(marker);
}

void TakeLevelLumps(const LumpEntry *marker)
{
    GatherLevelLumps(marker);
    if (levelLumps.thingsIndex < 0)
        ProgramError("level %s has no THINGS lump", levelLumps.levelName);

    char fault[levelFaultSize];
    if (LevelLumpsFault(fault, sizeof fault) != nullptr)
        ProgramError("%s", fault);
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

void LoadMapLumps()
{
    for (int i = 0; i < levelLumps.count; ++i) {
        LevelLump &lump = levelLumps.lumps[i];
        const char *name = lump.entry->name;
        bool decoded = strcmp(name, "VERTEXES") == 0 || strcmp(name, "LINEDEFS") == 0 ||
                       strcmp(name, "SIDEDEFS") == 0 || strcmp(name, "SECTORS") == 0;
        lump.data = decoded ? ReadLumpData(lump.entry) : nullptr;
    }
}

const LevelLump &RequireLevelLump(const char *name)
{
    for (int i = 0; i < levelLumps.count; ++i)
        if (strcmp(levelLumps.lumps[i].entry->name, name) == 0)
            return levelLumps.lumps[i];
    ProgramError("level %s has no %s lump", levelLumps.levelName, name);
}
