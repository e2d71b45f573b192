// SPDX-License-Identifier: GPL-2.0-or-later
// Entry point of grix, the thing extractor.
#include "base/errors.h"
#include "grix/grix.h"

int main(int argc, char **argv)
{
    IgnoreBrokenPipe();
    EndProcess(RunGrix(argc, argv));
}
