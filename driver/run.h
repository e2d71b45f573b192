// SPDX-License-Identifier: GPL-2.0-or-later
// molv's run sequence and command line, for its entry points only.
#ifndef MOLV_DRIVER_RUN_H
#define MOLV_DRIVER_RUN_H

// Called by RunMolv: fills runSettings from the command line, or prints the
// usage text (after "Invalid game value." or "Invalid level value.") and ends
// the process with exit code 10.
void ParseArguments(int argumentCount, char **arguments);

// Called by ParseArguments on a bad command line: prints the usage text and
// ends the process with exit code 10.
[[noreturn]] void PrintUsage(const char *programName);

// Called by the entry points (the window and the replay): the whole program
// from banner to exit code. Returns exitSuccess; every failure ends the
// process through ProgramError instead.
int RunMolv(int argumentCount, char **arguments);

#endif
