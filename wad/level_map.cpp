// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding a level's map lumps (vertexes, linedefs, sidedefs, sectors), and
// the record decoders the geometry loader shares.
#include "wad/level_map.h"
#include "base/errors.h"
#include "base/little_endian.h"
#include "wad/layout.h"
#include "wad/level_lumps.h"

// Splits the raw records of a level's map lumps into parallel arrays, one per field, so that index
// i in each array of a kind describes the same record. LoadLevelMap finds the lumps in levelLumps,
// takes the record counts from their sizes, allocates the arrays and has the decoders fill them.
// The lump bytes must have been read beforehand, because only their data pointers are used here.
// The decoders touch no shared state, so other loaders can pass their own arrays.
LevelMap levelMap;

void DecodeVertexes(const uint8_t *records, int32_t count, int16_t *x, int16_t *y)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *record = records + vertexRecordBytes * i;
        // The cast makes the 16 stored bits a signed coordinate: bytes F0 FF read as 0xFFF0 and
        // become -16.
        x[i] = static_cast<int16_t>(LittleShort(record + vertexFieldX));
        y[i] = static_cast<int16_t>(LittleShort(record + vertexFieldY));
    }
}

// One field of every record into values, unless it is not wanted.
static void DecodeField(const uint8_t *records, int32_t count, int32_t recordBytes, int field, uint16_t *values)
{
    // Null also arrives here from Shorts when the count is 0.
    if (values == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        values[i] = LittleShort(records + recordBytes * i + field);
}

void DecodeLinedefs(const uint8_t *records, int32_t count, uint16_t *start, uint16_t *end, uint16_t *flags,
                    uint16_t *front, uint16_t *back)
{
    DecodeField(records, count, linedefRecordBytes, linedefFieldStart, start);
    DecodeField(records, count, linedefRecordBytes, linedefFieldEnd, end);
    DecodeField(records, count, linedefRecordBytes, linedefFieldFlags, flags);
    DecodeField(records, count, linedefRecordBytes, linedefFieldFront, front);
    DecodeField(records, count, linedefRecordBytes, linedefFieldBack, back);
}

// Room for count values; a lump of no whole record gets none.
static uint16_t *Shorts(int32_t count)
{
    // The decoders accept this null, since a count of 0 never lets them reach an element.
    if (count == 0)
        return nullptr;
    return static_cast<uint16_t *>(MustAlloc(sizeof(uint16_t) * static_cast<size_t>(count)));
}

void LoadLevelMap()
{
    LevelMap &map = levelMap;
    // All four lookups come before the first change to the map, so a missing lump ends the run
    // with levelMap untouched.
    const LevelLump &vertexes = RequireLevelLump("VERTEXES");
    const LevelLump &linedefs = RequireLevelLump("LINEDEFS");
    const LevelLump &sidedefs = RequireLevelLump("SIDEDEFS");
    const LevelLump &sectors = RequireLevelLump("SECTORS");

    // The division drops a trailing partial record: with 14-byte linedefs, a lump of 30 bytes
    // counts 2 and its last 2 bytes are ignored.
    map.numVertices = vertexes.entry->size / vertexRecordBytes;
    map.vertexX = reinterpret_cast<int16_t *>(Shorts(map.numVertices));
    map.vertexY = reinterpret_cast<int16_t *>(Shorts(map.numVertices));
    DecodeVertexes(vertexes.data, map.numVertices, map.vertexX, map.vertexY);

    map.numLinedefs = linedefs.entry->size / linedefRecordBytes;
    map.linedefStart = Shorts(map.numLinedefs);
    map.linedefEnd = Shorts(map.numLinedefs);
    map.linedefFlags = Shorts(map.numLinedefs);
    map.linedefFront = Shorts(map.numLinedefs);
    map.linedefBack = Shorts(map.numLinedefs);
    DecodeLinedefs(linedefs.data, map.numLinedefs, map.linedefStart, map.linedefEnd, map.linedefFlags, map.linedefFront,
                   map.linedefBack);

    map.numSidedefs = sidedefs.entry->size / sidedefRecordBytes;
    map.sidedefSector = Shorts(map.numSidedefs);
    DecodeField(sidedefs.data, map.numSidedefs, sidedefRecordBytes, sidedefFieldSector, map.sidedefSector);

    // DecodeLinedefs has no parameters for these two fields, so they are decoded separately from
    // the same records.
    map.linedefSpecial = Shorts(map.numLinedefs);
    map.linedefTag = Shorts(map.numLinedefs);
    DecodeField(linedefs.data, map.numLinedefs, linedefRecordBytes, linedefFieldSpecial, map.linedefSpecial);
    DecodeField(linedefs.data, map.numLinedefs, linedefRecordBytes, linedefFieldTag, map.linedefTag);

    map.numSectors = sectors.entry->size / sectorRecordBytes;
    map.sectorFloor = reinterpret_cast<int16_t *>(Shorts(map.numSectors));
    map.sectorCeiling = reinterpret_cast<int16_t *>(Shorts(map.numSectors));
    map.sectorTag = Shorts(map.numSectors);
    // Heights are signed but pass through the uint16_t decoder; the signed and unsigned types
    // share size and bits, so negative floors survive.
    DecodeField(sectors.data, map.numSectors, sectorRecordBytes, sectorFieldFloor,
                reinterpret_cast<uint16_t *>(map.sectorFloor));
    DecodeField(sectors.data, map.numSectors, sectorRecordBytes, sectorFieldCeiling,
                reinterpret_cast<uint16_t *>(map.sectorCeiling));
    DecodeField(sectors.data, map.numSectors, sectorRecordBytes, sectorFieldTag, map.sectorTag);
}
