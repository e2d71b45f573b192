// SPDX-License-Identifier: GPL-2.0-or-later
// A level's map decoded from its lumps: vertexes, linedefs with their sides
// and specials, sidedefs' sectors and the sectors' heights and tags; and the decoders of those
// records, which molv's geometry loader shares.
#ifndef MOLV_WAD_LEVEL_MAP_H
#define MOLV_WAD_LEVEL_MAP_H

#include <cstdint>

// The level's own map lumps, decoded. LoadLevelMap fills it from the lumps
// LoadMapLumps read; grix's checks read it. A linedef vertex, sidedef or
// sector number is kept as stored, whether or not it names one.
struct LevelMap {
    int32_t numVertices;
    int16_t *vertexX;
    int16_t *vertexY;
    int32_t numLinedefs;
    uint16_t *linedefStart;
    uint16_t *linedefEnd;
    uint16_t *linedefFlags;
    uint16_t *linedefFront;
    uint16_t *linedefBack;
    int32_t numSidedefs;
    uint16_t *sidedefSector;
    int32_t numSectors;
    uint16_t *linedefSpecial;   // numLinedefs of each
    uint16_t *linedefTag;
    int16_t *sectorFloor;   // numSectors of each
    int16_t *sectorCeiling;
    uint16_t *sectorTag;
};

extern LevelMap levelMap;

// Called by CHECK_THINGS after LoadMapLumps: decodes the level's map lumps
// into levelMap. A level without VERTEXES, LINEDEFS, SIDEDEFS or SECTORS ends
// the run through ProgramError.
void LoadLevelMap();

// Called by the level loaders: count VERTEXES records into x[0..count) and
// y[0..count). Cannot fail.
void DecodeVertexes(const uint8_t *records, int32_t count, int16_t *x, int16_t *y);
// Called by the level loaders: count LINEDEFS records into the arrays given;
// an array that is none is not wanted. Cannot fail.
void DecodeLinedefs(const uint8_t *records, int32_t count, uint16_t *start, uint16_t *end, uint16_t *flags,
                    uint16_t *front, uint16_t *back);

#endif
