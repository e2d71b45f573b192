// SPDX-License-Identifier: GPL-2.0-or-later
// The end of the process that every end of the program goes through.
#include "base/errors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

void IgnoreBrokenPipe()
{
    signal(SIGPIPE, SIG_IGN);
}

void EndProcess(int code)
{
    // A report that never reached its reader is no success: a full disk or a
    // closed pipe under standard output ends the run as any failure does,
    // though no line can say so where the output went.
    bool written = fflush(stdout) == 0 && ferror(stdout) == 0;
    if (fclose(stdout) != 0 || !written)
        code = exitProgramError;
    exit(code);
}
