// SPDX-License-Identifier: GPL-2.0-or-later
// INCLUDE_THINGS' new WAD: the level's lumps as the source holds them, with
// the thing list as its THINGS, once the things would start in the engine.
#include "base/errors.h"
#include "base/little_endian.h"
#include "grix/grix.h"
#include "grix/thing_check.h"
#include "things/things.h"
#include "wad/layout.h"
#include "wad/level_lumps.h"
#include "wad/wad.h"
#include "wad/wad_writer.h"

#include <cstdio>
#include <cstdint>

void RefuseEngineErrors(const char *programName, const char *wadFileName, int16_t game, int16_t level,
                        const char *inputFileName)
{
    // INCLUDE_THINGS takes episodes 1 to 3 alone: Doom 1 levels.
    CheckThingsWithoutMap(LevelRules{true, lumpDirectory.firstLump, lumpDirectory.pwad});
    if (thingCheck.errors == 0)
        return;
    const ThingProblem *first = thingCheck.firstProblem;
    while (!first->error)
        first = first->next;
    char where[40];
    if (first->thing < 0)
        snprintf(where, sizeof where, "for level %s", levelLumps.levelName);
    else
        snprintf(where, sizeof where, "on line %d", thingLineNotes[first->thing].line);
    ProgramError("\"%s\" has %d error%s for the engine, the first %s: %s (%s %s CHECK_THINGS %d %d %s "
                 "lists them; --force writes the WAD anyway)",
                 inputFileName, thingCheck.errors, thingCheck.errors == 1 ? "" : "s", where, first->message,
                 programName, wadFileName, game, level, inputFileName);
}

static void PutThingField(uint8_t *record, int field, int16_t value)
{
    PutLittleShort(record + field, static_cast<uint16_t>(value));
}

void WriteLevelWad(const char *outputFileName)
{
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
    // no failure but a read or a write can come between creating it and
    // closing it complete. The other lumps are copied from the WAD as the
    // file is written: their sizes, checked against the file and the format,
    // are all that is held of them.
    static NewWad wad;
    BeginNewWad(wad);
    const LevelLumps &level = levelLumps;
    for (int i = 0; i < level.count; ++i) {
        const LevelLump &lump = level.lumps[i];
        if (i == level.thingsIndex)
            AddNewWadLump(wad, lump.entry->name, things, thingsSize);
        else
            AddCopiedWadLump(wad, lump.entry);
    }
    if (!NewWadFits(wad))
        ProgramError("level %s is too large for a WAD file", level.levelName);

    CreateNewWad(wad, outputFileName);
    printf("Writing level %s with %d things to \"%s\"...\n", level.levelName, thingList.count, outputFileName);
    WriteNewWad(wad);
}
