// SPDX-License-Identifier: GPL-2.0-or-later
// The read of a level's THINGS lump: into the thing list for EXTRACT_THINGS,
// record by record for the HTML report's means.
#include "base/errors.h"
#include "base/little_endian.h"
#include "grix/grix.h"
#include "things/things.h"
#include "wad/layout.h"
#include "wad/level_lumps.h"

#include <cstdio>

// Turns the fixed-size records of a THINGS lump into Thing values, each field read as a signed
// 16-bit little-endian number. LoadThingsLump first lets ThingsLumpFault judge the lump's size,
// then decodes every record into a newly allocated Thing and appends it to the list. Both work on
// the level that levelLumps currently describes, so that must be set beforehand.
static int16_t ThingField(const uint8_t *record, int field)
{
    return static_cast<int16_t>(LittleShort(record + field));
}

void DecodeThingRecord(const uint8_t *record, Thing *thing)
{
    thing->x = ThingField(record, thingFieldX);
    thing->y = ThingField(record, thingFieldY);
    thing->angle = ThingField(record, thingFieldAngle);
    thing->type = ThingField(record, thingFieldType);
    thing->when = ThingField(record, thingFieldFlags);
}

// Returns text when it has written a fault there, or null, with text untouched, when the size is
// acceptable.
const char *ThingsLumpFault(char *text, size_t size)
{
    const LumpEntry *lump = levelLumps.lumps[levelLumps.thingsIndex].entry;
    const char *levelName = levelLumps.levelName;
    int32_t count = lump->size / thingRecordBytes;
    // Tested first because the division drops a partial record: 25 bytes would otherwise pass as 2
    // things.
    if (lump->size % thingRecordBytes != 0)
        snprintf(text, size, "THINGS lump of level %s holds %d bytes, not a multiple of 10", levelName, lump->size);
    else if (count == 0)
        snprintf(text, size, "level %s has no things", levelName);
    // The thing extract file counts in 16 bits, as does the thing list.
    else if (count > maxThings)
        snprintf(text, size, "level %s has %d things, more than %d", levelName, count, maxThings);
    else
        return nullptr;
    return text;
}

void LoadThingsLump()
{
    char fault[levelFaultSize];
    if (ThingsLumpFault(fault, sizeof fault) != nullptr)
        ProgramError("%s", fault);
    const LumpEntry *lump = levelLumps.lumps[levelLumps.thingsIndex].entry;
    int32_t count = lump->size / thingRecordBytes;

    const uint8_t *records = ReadLumpData(lump);
    // Empties the list, so a level's things do not follow those of the level before.
    thingList.head = nullptr;
    thingList.tail = nullptr;
    // The cast loses nothing, as counts above maxThings were refused above.
    thingList.count = static_cast<int16_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *record = records + thingRecordBytes * i;
        Thing *thing = static_cast<Thing *>(MustAlloc(sizeof(Thing)));
        DecodeThingRecord(record, thing);
        AppendThing(thing);
    }
}
