// SPDX-License-Identifier: GPL-2.0-or-later
// The one failure path, the one allocator, the end of the process and the
// exit codes: the services every part of the program relies on.
#ifndef MOLV_DRIVER_ERRORS_H
#define MOLV_DRIVER_ERRORS_H

#include <cstddef>

// Exit codes of the programs.
constexpr int exitSuccess = 0;
constexpr int exitUsage = 10;
constexpr int exitProgramError = 20;

// Called by any code that meets a failure: prints "Program Error: *** <message>
// ***" on standard output and ends the process with exit code 20; never returns.
[[noreturn]] void ProgramError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Called for every block of program memory: returns a new block of size bytes,
// or ends the run with "out of memory", as it does for a request of 0 bytes.
// Blocks are never given back while the program runs.
void *MustAlloc(size_t size);

// Called only by harnesses that run the program many times in one process:
// gives back every block MustAlloc handed out. Cannot fail.
void ReleaseAllBlocks();

// Called by every end of the program (usage, ProgramError, molv, grix, the
// replay): flushes and closes standard output and ends the process with code,
// or with exitProgramError when standard output could not be written. The
// programs link it from base/end_process.cpp; a harness that must survive the
// end links its own in its place.
[[noreturn]] void EndProcess(int code);
// Called by the entry points first: a closed pipe under standard output then
// fails the writes (and the run, in EndProcess) instead of killing the
// process by SIGPIPE. Cannot fail.
void IgnoreBrokenPipe();

#endif
