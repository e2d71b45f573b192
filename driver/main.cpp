// SPDX-License-Identifier: GPL-2.0-or-later
// Entry point of molv, the thing editor in a window.
#include "base/errors.h"
#include "driver/run.h"

int main(int argc, char **argv)
{
    IgnoreBrokenPipe();
    EndProcess(RunMolv(argc, argv));
}
