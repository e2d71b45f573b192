// SPDX-License-Identifier: GPL-2.0-or-later
// The values of the command line that the rest of the run reads.
#ifndef MOLV_DRIVER_SETTINGS_H
#define MOLV_DRIVER_SETTINGS_H

#include <cstdint>

// The five values of the command line. Set once by the command line of molv
// or grix; read by the WAD loader (wadFileName, game, level) and the thing
// file (file names).
struct RunSettings {
    const char *wadFileName;
    int16_t game;
    int16_t level;
    const char *inputFileName;
    const char *outputFileName;
};

extern RunSettings runSettings;

#endif
