// SPDX-License-Identifier: GPL-2.0-or-later
// The read of a level's THINGS lump: into the thing list for EXTRACT_THINGS,
// record by record for the HTML report's means.
#include "base/errors.h"
#include "base/little_endian.h"
#include "grix/grix.h"
#include "things/things.h"
#include "wad/layout.h"
#include "wad/level_lumps.h"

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

void LoadThingsLump()
{
    const LumpEntry *lump = levelLumps.lumps[levelLumps.thingsIndex].entry;
    const char *levelName = levelLumps.levelName;
    if (lump->size % thingRecordBytes != 0)
        ProgramError("THINGS lump of level %s holds %d bytes, not a multiple of 10", levelName,
                     lump->size);
    int32_t count = lump->size / thingRecordBytes;
    if (count == 0)
        ProgramError("level %s has no things", levelName);
    // The thing extract file counts in 16 bits, as does the thing list.
    if (count > maxThings)
        ProgramError("level %s has %d things, more than %d", levelName, count, maxThings);

    const uint8_t *records = ReadLumpData(lump);
    thingList.head = nullptr;
    thingList.tail = nullptr;
    thingList.count = static_cast<int16_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *record = records + thingRecordBytes * i;
        Thing *thing = static_cast<Thing *>(MustAlloc(sizeof(Thing)));
        DecodeThingRecord(record, thing);
        AppendThing(thing);
    }
}
