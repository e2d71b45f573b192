// SPDX-License-Identifier: GPL-2.0-or-later
// INCLUDE_THINGS' new WAD: the level's lumps as read, with the thing list as
// its THINGS.
#include "base/errors.h"
#include "base/little_endian.h"
#include "grix/grix.h"
#include "things/things.h"
#include "wad/layout.h"
#include "wad/level_lumps.h"
#include "wad/wad_writer.h"

#include <cstdio>
#include <cstdint>

// A line whose values are not read as written must never reach a game: the
// thing it places is not the thing the file shows.
static void RefuseOffColumnLines(const char *inputFileName)
{
    for (int i = 0; i < thingList.count; ++i)
        if (!thingLineNotes[i].keepsColumns)
            ProgramError("line %d of \"%s\" does not keep to the columns", thingLineNotes[i].line,
                         inputFileName);
}

static void PutThingField(uint8_t *record, int field, int16_t value)
{
    PutLittleShort(record + field, static_cast<uint16_t>(value));
}

void WriteLevelWad(const char *inputFileName, const char *outputFileName)
{
    RefuseOffColumnLines(inputFileName);
    int32_t thingsSize = int32_t{thingList.count} * thingRecordBytes;
    uint8_t *things = static_cast<uint8_t *>(MustAlloc(static_cast<size_t>(thingsSize)));
    uint8_t *at = things;
    for (const Thing *thing = thingList.head; thing != nullptr; thing = thing->next) {
        PutThingField(at, thingFieldX, thing->x);
        PutThingField(at, thingFieldY, thing->y);
        PutThingField(at, thingFieldAngle, thing->angle);
        PutThingField(at, thingFieldType, thing->type);
        PutThingField(at, thingFieldFlags, thing->when);
        at += thingRecordBytes;
    }

    // Everything is laid out and checked before the file is created, so that
    // no failure can come between creating it and closing it complete.
    static NewWad wad;
    BeginNewWad(wad);
    const LevelLumps &level = levelLumps;
    for (int i = 0; i < level.count; ++i) {
        const LevelLump &lump = level.lumps[i];
        if (i == level.thingsIndex)
            AddNewWadLump(wad, lump.entry->name, things, thingsSize);
        else
            AddNewWadLump(wad, lump.entry->name, lump.data, lump.entry->size);
    }
    if (!NewWadFits(wad))
        ProgramError("level %s is too large for a WAD file", level.levelName);

    CreateNewWad(wad, outputFileName);
    printf("Writing level %s with %d things to \"%s\"...\n", level.levelName, thingList.count,
           outputFileName);
    WriteNewWad(wad);
}
