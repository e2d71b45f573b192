// SPDX-License-Identifier: GPL-2.0-or-later
// grix: the command line, its run and the commands that move a level's things
// between the WAD and the thing extract file.
#ifndef MOLV_GRIX_GRIX_H
#define MOLV_GRIX_GRIX_H

#include <cstddef>
#include <cstdint>

struct Thing;

enum GrixCommand {
    extractThings,
    includeThings,
    listLevels,
    checkThings,
    checkWad,
};

// What the command line asked for. Set by ParseGrixArguments, read by RunGrix.
extern GrixCommand grixCommand;
// Whether INCLUDE_THINGS writes the WAD although the engine would refuse its
// things (--force). Set by ParseGrixArguments; read by RunGrix.
extern bool forceWad;
// Whether CHECK_THINGS and CHECK_WAD report in JSON. Set by
// ParseGrixArguments; read by RunGrix (no banner then), RunThingCheck and
// RunWadCheck.
extern bool jsonReport;
// The file CHECK_THINGS and CHECK_WAD write their HTML report to, or none.
// Set by ParseGrixArguments; read by RunThingCheck and RunWadCheck.
extern const char *htmlReportName;

// The levels CHECK_WAD is to check, as the command line names them; none
// for all. Set by ParseGrixArguments, read by RunGrix.
extern char **checkedLevelNames;
extern int checkedLevelCount;

// CHECK_THINGS and CHECK_WAD end with this code when a problem is an error.
constexpr int exitCheckErrors = 1;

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
// Called by RunGrix for CHECK_THINGS after FindLevelLumps: the check from the
// open WAD (wadFileName) and the thing file to the report and, with --html,
// the page. Returns exitSuccess, or exitCheckErrors when a problem is an
// error; a failure ends the run through ProgramError.
int RunThingCheck(const char *wadFileName, const char *inputFileName);

// Called by RunGrix for CHECK_WAD after OpenAnyWad: checks the things of
// every level of the WAD in directory order, or of the levels named (in any
// letter case), and reports them; with --html also on one page. Returns as
// RunThingCheck; a level named that the WAD lacks ends the run through
// ProgramError before any report.
int RunWadCheck(const char *wadFileName, char **levelNames, int levelCount);

// Called by LIST_LEVELS, CHECK_WAD and the HTML report: whether a lump name
// is a level marker, ExMy of Doom 1 levels or MAPxx of Doom II levels.
bool IsLevelMarker(const char *name);
// Called by LIST_LEVELS: prints one line per level marker of the open WAD,
// named wadFileName, or a line saying it has none. Cannot fail.
void ListLevels(const char *wadFileName);
// Called by LoadThingsLump and LIST_LEVELS once levelLumps holds a level with
// a THINGS lump: writes into text (size bytes) why EXTRACT_THINGS cannot take
// its things and returns it, or returns none when it can. Cannot fail.
const char *ThingsLumpFault(char *text, size_t size);
// Called by LoadThingsLump and the HTML report: one THINGS record's fields
// into thing (not its next). Cannot fail.
void DecodeThingRecord(const uint8_t *record, Thing *thing);
// Called by EXTRACT_THINGS after FindLevelLumps: reads the level's THINGS
// lump into the thing list. A size that is no multiple of 10, no things or
// too many end the run through ProgramError.
void LoadThingsLump();
// Called by INCLUDE_THINGS after ReadThingsFile of inputFileName, unless
// --force was given: ends the run through ProgramError when CHECK_THINGS
// would find an error in the things (the level would not start, or the
// engine would stop), naming the first and the command that lists them
// (programName and the WAD, game and level of the run). Warnings pass.
void RefuseEngineErrors(const char *programName, const char *wadFileName, int16_t game, int16_t level,
                        const char *inputFileName);
// Called by INCLUDE_THINGS after FindLevelLumps and ReadThingsFile, with the
// WAD still open: writes outputFileName, the level with the thing list as
// THINGS and its other lumps copied from the WAD. A level too large for a
// WAD, a failed read of the WAD or a failed write ends the run through
// ProgramError, the old file untouched.
void WriteLevelWad(const char *outputFileName);

#endif
