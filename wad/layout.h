// SPDX-License-Identifier: GPL-2.0-or-later
// The on-disk layout of a WAD and of the level lumps read or written here,
// field by field. Every number is little-endian (base/little_endian.h).
#ifndef MOLV_WAD_LAYOUT_H
#define MOLV_WAD_LAYOUT_H

#include <cstdint>

// Header, at offset 0. The id is "IWAD" for a game's own file, which is all
// molv reads, and "PWAD" for a file of levels made for it, which grix reads too
// and INCLUDE_THINGS writes.
constexpr int32_t wadHeaderBytes = 12;
constexpr int wadHeaderId = 0;          // char[4]
constexpr int wadHeaderLumpCount = 4;   // int32: entries in the directory
constexpr int wadHeaderDirectory = 8;   // int32: offset of the directory

// Directory: lumpCount entries at the directory offset, in lump order. A
// written WAD puts the lumps' data right after the header and the directory
// after the data.
constexpr int32_t lumpEntryBytes = 16;
constexpr int lumpEntryOffset = 0;   // int32: offset of the lump's data
constexpr int lumpEntrySize = 4;     // int32: bytes of data
constexpr int lumpEntryName = 8;     // char[8]: NUL-padded, or all 8 used
constexpr int lumpNameBytes = 8;

// A level is its marker lump (no data) followed by its lumps, named below.
// A part of a record at the end of a lump is no record, as in the engine.

// THINGS: one record per thing.
constexpr int32_t thingRecordBytes = 10;
constexpr int thingFieldX = 0;       // int16
constexpr int thingFieldY = 2;       // int16
constexpr int thingFieldAngle = 4;   // int16: degrees
constexpr int thingFieldType = 6;    // int16: thing type number
constexpr int thingFieldFlags = 8;   // int16: skills and game modes

// VERTEXES: one record per vertex.
constexpr int32_t vertexRecordBytes = 4;
constexpr int vertexFieldX = 0;   // int16
constexpr int vertexFieldY = 2;   // int16

// LINEDEFS: one record per linedef.
constexpr int32_t linedefRecordBytes = 14;
constexpr int linedefFieldStart = 0;            // uint16: start vertex
constexpr int linedefFieldEnd = 2;              // uint16: end vertex
constexpr int linedefFieldFlags = 4;            // uint16: the bits below
constexpr uint16_t linedefImpassable = 1;       // blocks things, though two-sided
constexpr uint16_t linedefBlocksMonsters = 2;   // blocks monsters, not players
constexpr int linedefFieldSpecial = 6;          // uint16: action
constexpr int linedefFieldTag = 8;              // uint16: the tag of the sectors it acts on
constexpr int linedefFieldFront = 10;           // uint16: front sidedef
constexpr int linedefFieldBack = 12;            // uint16: back sidedef, 0xFFFF for none

// SIDEDEFS: one record per sidedef; only its sector is read.
constexpr int32_t sidedefRecordBytes = 30;
// int16 x offset at 0, int16 y offset at 2, and the char[8] texture names
// upper at 4, lower at 12 and middle at 20.
constexpr int sidedefFieldSector = 28;   // uint16: the sector it faces

// SECTORS: one record per sector; the flat names at 4 and 12, the light at 20
// and the special at 22 are not read.
constexpr int32_t sectorRecordBytes = 26;
constexpr int sectorFieldFloor = 0;     // int16: floor height
constexpr int sectorFieldCeiling = 2;   // int16: ceiling height
constexpr int sectorFieldTag = 24;      // uint16: what linedefs of its tag act on

// SEGS, SSECTORS and NODES are copied as they stand; only their record sizes
// are needed, to bound them.
constexpr int32_t segRecordBytes = 12;
constexpr int32_t subsectorRecordBytes = 4;
constexpr int32_t nodeRecordBytes = 28;

// The records of a level are named by 16-bit numbers (a linedef's vertexes
// and sides, a sidedef's sector, a subsector's first seg, a node's
// children), so a lump of more records holds some that nothing can name.
// REJECT holds a bit for each pair of sectors, rounded up to whole bytes;
// BLOCKMAP's offsets are 16-bit words from its start.
constexpr int32_t maxIndexedRecords = 65536;
constexpr int32_t maxBlockmapWords = 65536;

#endif
