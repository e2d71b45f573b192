// SPDX-License-Identifier: GPL-2.0-or-later
// The run's settings: set by the command line of molv or grix, read by the
// WAD loader and the thing file.
#include "driver/settings.h"

RunSettings runSettings;
