// SPDX-License-Identifier: GPL-2.0-or-later
// The end of the process that every end of the program goes through.
#include "base/errors.h"

#include <cstdio>
#include <cstdlib>

void EndProcess(int code)
{
    fflush(stdout);
    exit(code);
}
