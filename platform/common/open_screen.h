// SPDX-License-Identifier: GPL-2.0-or-later
// The one step of opening the screen that differs between back ends: the display itself.
#ifndef MOLV_PLATFORM_COMMON_OPEN_SCREEN_H
#define MOLV_PLATFORM_COMMON_OPEN_SCREEN_H

#include <cstddef>

// Opens what shows the screen: the window, or nothing for the replay. Every
// back end defines it once, and the build picks the back end at link time.
// Called by initgraph (open_screen.cpp) after the mode check and the font;
// on failure writes why into reason (reasonSize bytes) and returns false,
// having closed whatever it had opened.
bool OpenBackEndDisplay(char *reason, size_t reasonSize);

#endif
