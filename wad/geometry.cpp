// SPDX-License-Identifier: GPL-2.0-or-later
// Loading the vertexes, linedefs and map bounds of one level.
#include "wad/wad.h"
#include "base/errors.h"
#include "wad/layout.h"
#include "wad/level_map.h"

#include <algorithm>

LevelGeometry levelGeometry;

// Refuses, before anything is allocated for it, a lump whose records would be
// read past the end of the file: the reads would fail anyway, and a corrupt
// size must not make the program ask for gigabytes first.
static void CheckLumpExtent(const LumpEntry *lump, int64_t bytesRead)
{
    if (lump->offset < 0)
        ProgramError("WAD file positioning error");
    if (bytesRead > 0 && lumpDirectory.fileSize >= 0 && lump->offset + bytesRead > lumpDirectory.fileSize)
        ProgramError("error reading WAD file");
}

// The array size a lump gets: its size divided by the divisor. A quotient of
// 0 (a lump too small to hold a record) asks for no block, which MustAlloc
// refuses with "out of memory"; a negative size is a damaged directory entry.
static size_t ArrayBytes(int32_t lumpSize, int32_t divisor)
{
    int32_t quotient = lumpSize / divisor;
    if (quotient < 0)
        ProgramError("error reading WAD file");
    return static_cast<size_t>(quotient);
}

// Records are read this many at a time: a read call per byte was most of
// the time a large level took to load.
constexpr int32_t recordsPerRead = 512;

void LoadLevelGeometry(int16_t game, int16_t level)
{
    char marker[levelMarkerSize];
    LevelMarkerName(game, level, marker);
    LumpEntry *levelLump = FindLump(lumpDirectory.firstLump, marker);
    if (levelLump == nullptr)
        ProgramError("unable to find game level information");
    // Both searches start at the marker and run on to the end of the
    // directory, so either lump may come first and a level without its own
    // takes the next level's.
    LumpEntry *vertexLump = FindLump(levelLump, "VERTEXES");
    if (vertexLump == nullptr)
        ProgramError("unable to find vertex information");
    LumpEntry *linedefLump = FindLump(levelLump, "LINEDEFS");
    if (linedefLump == nullptr)
        ProgramError("unable to find linedef information");

    LevelGeometry &g = levelGeometry;
    size_t vertexBytes = ArrayBytes(vertexLump->size, 2);
    if (vertexBytes == 0)
        MustAlloc(0);
    g.numVertices = vertexLump->size / vertexRecordBytes;
    CheckLumpExtent(vertexLump, int64_t{g.numVertices} * vertexRecordBytes);
    g.vertexX = static_cast<int16_t *>(MustAlloc(vertexBytes));
    g.vertexY = static_cast<int16_t *>(MustAlloc(vertexBytes));
    SeekWad(vertexLump->offset);
    uint8_t records[recordsPerRead * linedefRecordBytes];
    for (int32_t first = 0; first < g.numVertices; first += recordsPerRead) {
        int32_t count = g.numVertices - first < recordsPerRead ? g.numVertices - first : recordsPerRead;
        ReadWadBytes(records, count * vertexRecordBytes);
        DecodeVertexes(records, count, g.vertexX + first, g.vertexY + first);
    }
    g.minX = g.minY = g.maxX = g.maxY = 0;
    for (int32_t i = 0; i < g.numVertices; ++i) {
        g.minX = std::min(g.minX, g.vertexX[i]);
        g.maxX = std::max(g.maxX, g.vertexX[i]);
        g.minY = std::min(g.minY, g.vertexY[i]);
        g.maxY = std::max(g.maxY, g.vertexY[i]);
    }

    size_t linedefBytes = ArrayBytes(linedefLump->size, 7);
    g.numLinedefs = linedefLump->size / linedefRecordBytes;
    if (linedefBytes == 0)
        MustAlloc(0);
    CheckLumpExtent(linedefLump, int64_t{g.numLinedefs} * linedefRecordBytes);
    g.linedefStart = static_cast<uint16_t *>(MustAlloc(linedefBytes));
    g.linedefEnd = static_cast<uint16_t *>(MustAlloc(linedefBytes));
    SeekWad(linedefLump->offset);
    for (int32_t first = 0; first < g.numLinedefs; first += recordsPerRead) {
        int32_t count = g.numLinedefs - first < recordsPerRead ? g.numLinedefs - first : recordsPerRead;
        ReadWadBytes(records, count * linedefRecordBytes);
        DecodeLinedefs(records, count, g.linedefStart + first, g.linedefEnd + first, nullptr, nullptr, nullptr);
    }
}
