// SPDX-License-Identifier: GPL-2.0-or-later
// Entry point of molv, the thing editor in a window.
#include "driver/run.h"

int main(int argc, char **argv)
{
    return RunMolv(argc, argv);
}
