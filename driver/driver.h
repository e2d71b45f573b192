// SPDX-License-Identifier: GPL-2.0-or-later
// Program driver: run sequence, command line, the one failure path and the one
// allocator, and the decimal conversion shared by every reader of numbers.
#ifndef MOLV_DRIVER_H
#define MOLV_DRIVER_H

#include <cstddef>
#include <cstdint>

// The five values of the command line. Set once by ParseArguments; read by
// the WAD loader (wadFileName, game, level) and the thing file (file names).
struct RunSettings {
    const char *wadFileName;
    int16_t game;
    int16_t level;
    const char *inputFileName;
    const char *outputFileName;
};

extern RunSettings runSettings;

// Exit codes of the program.
constexpr int exitSuccess = 0;
constexpr int exitUsage = 10;
constexpr int exitProgramError = 20;

// Prints "Program Error: *** <message> *** " on standard output and ends the
// process with exit code 20.
[[noreturn]] void ProgramError(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// Returns a new block of size bytes, or ends the run with "out of memory".
// A request for 0 bytes gets no block. Blocks are never given back.
void *MustAlloc(size_t size);

// Gives back every block MustAlloc handed out. Only for harnesses that run the
// program many times in one process; the program itself never calls it.
void ReleaseAllBlocks();

// Ends the process with the given exit code after flushing standard output.
// Every end of the program (usage, ProgramError, the replay) goes through it.
[[noreturn]] void EndProcess(int code);

// The decimal conversion of the whole program: skips white space (0x09 to
// 0x0D and 0x20), takes an optional sign and the decimal digits that follow;
// no digits give 0. Only the low 16 bits count, read as a signed number.
// When end is given it receives the position just after the last digit, or
// text itself when there was no number.
int16_t ConvertDecimal(const char *text, const char **end = nullptr);

// The run sequence.
void PrintBanner(const char *title);
void ParseArguments(int argumentCount, char **arguments);
[[noreturn]] void PrintUsage(const char *programName);
// The whole program from banner to exit code; the entry points call it.
int RunMolv(int argumentCount, char **arguments);

#endif
