// SPDX-License-Identifier: GPL-2.0-or-later
// The run's settings from the command line: set by ParseArguments, read by
// the WAD loader and the thing file.
#include "driver/driver.h"

RunSettings runSettings;
