// SPDX-License-Identifier: GPL-2.0-or-later
// WAD reading: the lump directory, checked little-endian readers and the
// geometry (vertexes, linedefs, bounds) of one level. The layout of the file
// is in wad/layout.h.
#ifndef MOLV_WAD_H
#define MOLV_WAD_H

#include <cstdint>
#include <cstdio>

// One entry of the directory. The entries lie in one array in directory
// order, 20 bytes each, so that a directory of millions of entries costs
// little more than its bytes in the file.
struct LumpEntry {
    char name[9];   // the 8 name bytes and a NUL: always terminated
    int32_t offset;
    int32_t size;
};

// The open WAD and its directory. OpenWad sets both; CloseWad closes the
// stream; the directory stays for the rest of the run.
struct LumpDirectory {
    FILE *wadStream;
    LumpEntry *firstLump;   // the array of lumpCount entries, none when empty
    int32_t lumpCount;
    // Size of the file when it is a regular file or a device that can be
    // positioned, else -1 (a pipe). Lets the level loader refuse a lump that
    // reaches past the end before it allocates.
    int64_t fileSize;
    bool pwad;   // the file is a PWAD, which only OpenAnyWad takes
};

extern LumpDirectory lumpDirectory;

// The level's map. Coordinates are 16-bit as in the WAD; counts are wider so
// that a level of any lump size loads in full. Linedef vertex numbers are
// unsigned as stored; one that is not below numVertices is not a vertex of the
// level, and the map view skips that linedef.
struct LevelGeometry {
    int16_t *vertexX;
    int16_t *vertexY;
    uint16_t *linedefStart;
    uint16_t *linedefEnd;
    int32_t numVertices;
    int32_t numLinedefs;
    // Bounds over all vertices and the origin, so minX <= 0 <= maxX.
    int16_t minX, minY, maxX, maxY;
};

extern LevelGeometry levelGeometry;

// Called by molv and grix to start reading: opens the WAD, measures it and
// reads its directory into lumpDirectory. A file that cannot be opened, is a
// folder, is no IWAD, ends early or holds less than its directory claims ends
// the run through ProgramError.
void OpenWad(const char *fileName);
// Called by grix instead of OpenWad: the same, for an IWAD or a PWAD.
void OpenAnyWad(const char *fileName);
// Called once the lumps are read: closes the stream (the directory stays).
// Cannot fail.
void CloseWad();
// Called by the lump readers: count bytes at the current position; a short
// read or a negative count ends the run with "error reading WAD file".
void ReadWadBytes(void *buffer, int32_t count);
// Called by the lump readers: one little-endian 32-bit number; a short read
// ends the run with "error reading WAD file".
int32_t ReadWadLong();
// Called by the lump readers: one little-endian 16-bit number; a short read
// ends the run with "error reading WAD file".
uint16_t ReadWadShort();
// Called before each lump is read: an offset that is negative or cannot be
// reached ends the run with "WAD file positioning error".
void SeekWad(int32_t offset);
// Called by every walk through the directory: the entry after entry, or none
// after the last. Cannot fail.
LumpEntry *NextLump(const LumpEntry *entry);
// Called by the level loaders: the first entry at or after start whose name
// equals name, or none; cannot fail.
LumpEntry *FindLump(LumpEntry *start, const char *name);

// The size of a level marker's name with its NUL: "E1M1".
constexpr int levelMarkerSize = 5;
// Called by everything that looks up a level's marker: writes "E<game>M<level>"
// into name. game and level are single digits, which the command lines
// ensure; cannot fail.
void LevelMarkerName(int16_t game, int16_t level, char name[levelMarkerSize]);

// Called by molv after OpenWad: loads VERTEXES and LINEDEFS of level
// E<game>M<level> into levelGeometry. A missing marker or lump, a damaged size
// or a short read ends the run through ProgramError.
void LoadLevelGeometry(int16_t game, int16_t level);

#endif
