// SPDX-License-Identifier: GPL-2.0-or-later
// grix: the command line, the lumps of one level and the new WAD built from
// them and the edited things.
//
// New WAD layout (a PWAD that holds the one level), every number
// little-endian:
//   header:    char id[4] ("PWAD"), int32 lumpCount, int32 dirOffset
//   lump data: the level's lumps in source order, directly after the header
//   directory: lumpCount entries of 16 bytes (int32 offset, int32 size,
//              char name[8] NUL-padded), after the data
// THINGS holds 10 bytes per thing: int16 x, y, angle, type, flags.
#ifndef MOLV_TOOLS_GRIX_H
#define MOLV_TOOLS_GRIX_H

#include "wad/wad.h"

#include <cstdint>

enum GrixCommand {
    extractThings,
    includeThings,
    listLevels,
    checkThings,
};

// What the command line asked for. Set by ParseGrixArguments, read by RunGrix.
extern GrixCommand grixCommand;
// Whether CHECK_THINGS reports in JSON. Set by ParseGrixArguments; read by
// RunGrix (no banner then) and RunThingCheck.
extern bool jsonReport;

// CHECK_THINGS ends with this code when a problem is an error.
constexpr int exitCheckErrors = 1;

// The marker and the lumps of a level: at most one of each level lump name.
constexpr int maxLevelLumps = 11;

struct LevelLump {
    const LumpEntry *entry;   // its entry in the source directory
    uint8_t *data;            // its bytes once loaded; none when empty
};

// The level of the run in the source WAD. FindLevelLumps fills it; the
// loaders and the new WAD's writer read it.
struct LevelLumps {
    char levelName[9];          // "E1M1", or a marker's name as LIST_LEVELS meets it
    LevelLump lumps[maxLevelLumps];   // the marker first, then source order
    int count;
    int thingsIndex;            // which of the lumps is THINGS
};

extern LevelLumps levelLumps;

// Called by RunGrix: fills grixCommand and runSettings from the command line,
// or prints the usage text and ends the process with exit code 10.
void ParseGrixArguments(int argumentCount, char **arguments);
// Called by ParseGrixArguments on a bad command line: prints the usage text
// and ends the process with exit code 10.
[[noreturn]] void PrintGrixUsage(const char *programName);
// Called by grix's entry point (and the fuzz target): the whole run from
// banner to exit code. Returns exitSuccess, or exitCheckErrors from
// CHECK_THINGS; every failure ends the process through ProgramError instead.
int RunGrix(int argumentCount, char **arguments);

// Called by RunGrix after OpenWad: finds level E<game>M<levelNumber> in the
// open WAD (named wadFileName in the message) and checks that each of its
// lumps lies within the file. A missing level or THINGS lump, or a lump outside the
// file, ends the run through ProgramError.
void FindLevelLumps(int16_t game, int16_t levelNumber, const char *wadFileName);
// Called by FindLevelLumps and ListLevels: collects into levelLumps a level
// marker and the level's lumps after it. Cannot fail.
void GatherLevelLumps(const LumpEntry *marker);
// Called by LIST_LEVELS: prints one line per level marker of the open WAD,
// wadFileName, or a line saying it has none.
void ListLevels(const char *wadFileName);
// Called by EXTRACT_THINGS: reads the level's THINGS lump into the thing list.
// A size that is no multiple of 10, no things or too many end the run through
// ProgramError.
void LoadThingsLump();
// Called by INCLUDE_THINGS and CHECK_THINGS: reads the bytes of every lump of
// the level but THINGS. A failed read ends the run with "error reading WAD file".
void LoadOtherLumps();
// Called by INCLUDE_THINGS once inputFileName is read: writes outputFileName,
// the level with the thing list as THINGS; a line of inputFileName off its
// columns is refused. A level too large for a WAD or a failed write ends
// the run through ProgramError, the old file untouched.
void WriteLevelWad(const char *inputFileName, const char *outputFileName);

#endif
