// SPDX-License-Identifier: GPL-2.0-or-later
// The lumps of one level as grix takes them: the marker and the level lumps
// right after it, each checked against the file and read whole.
#ifndef MOLV_WAD_LEVEL_LUMPS_H
#define MOLV_WAD_LEVEL_LUMPS_H

#include "wad/wad.h"

#include <cstdint>

// The marker and the lumps of a level: at most one of each level lump name.
constexpr int maxLevelLumps = 11;

struct LevelLump {
    const LumpEntry *entry;   // its entry in the source directory
    uint8_t *data;            // its bytes once loaded; none when empty
};

// The level of the run in the source WAD. FindLevelLumps or GatherLevelLumps
// fills it; the loaders, the level list and the new WAD's writer read it.
struct LevelLumps {
    char levelName[9];                // "E1M1", or a marker's name as LIST_LEVELS meets it
    LevelLump lumps[maxLevelLumps];   // the marker first, then source order
    int count;
    int thingsIndex;   // which of the lumps is THINGS, -1 for none
};

extern LevelLumps levelLumps;

// Called by grix after OpenWad: finds level E<game>M<level> in the open WAD
// (named wadFileName in messages) and checks its lumps as LevelLumpsFault
// does. A missing level or THINGS lump, or a fault of a lump, ends the run
// through ProgramError.
void FindLevelLumps(int16_t game, int16_t level, const char *wadFileName);
// Called by FindLevelLumps and CHECK_WAD: takes the level of the marker into
// levelLumps and checks its lumps as FindLevelLumps does, with its failures.
void TakeLevelLumps(const LumpEntry *marker);
// Called by TakeLevelLumps and LIST_LEVELS: collects into levelLumps a level
// marker and the level's lumps after it. Cannot fail.
void GatherLevelLumps(const LumpEntry *marker);
// The room a fault of the level's lumps needs, with its NUL.
constexpr size_t levelFaultSize = 96;
// Called by FindLevelLumps and LIST_LEVELS once GatherLevelLumps filled
// levelLumps: writes into text (size bytes) why the level's lumps cannot be
// taken and returns it, or returns none when they can. A lump lies beyond the
// file, or holds more than its format allows: more records than 16-bit
// numbers name, a REJECT of more than a bit for each pair of sectors, a
// BLOCKMAP of more than 65,536 16-bit words. A WAD whose size is not known
// ends the run with "WAD file positioning error".
const char *LevelLumpsFault(char *text, size_t size);
// Called by the readers of lumps FindLevelLumps checked: the bytes of the
// lump, or none when it is empty. A failed read ends the run with "error
// reading WAD file".
uint8_t *ReadLumpData(const LumpEntry *lump);
// Called by CHECK_THINGS and CHECK_WAD: reads the bytes of the lumps
// LoadLevelMap decodes (VERTEXES, LINEDEFS, SIDEDEFS and SECTORS). A failed
// read ends the run with "error reading WAD file".
void LoadMapLumps();
// Called by the decoders of the level's lumps: the level's own lump of that
// name, which must be there. A missing one ends the run with "level %s has no
// %s lump".
const LevelLump &RequireLevelLump(const char *name);

#endif
