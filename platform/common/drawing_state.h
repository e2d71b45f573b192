// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing state the shared screen keeps: the colours of lines, text and the background.
#ifndef MOLV_PLATFORM_COMMON_DRAWING_STATE_H
#define MOLV_PLATFORM_COMMON_DRAWING_STATE_H

#include <cstdint>

// Palette index of lines and text; set by setcolor, read by line and outtextxy.
extern uint8_t drawColour;
// Palette index cleardevice fills with; set by setbkcolor.
extern uint8_t backgroundColour;

// Back to the state of a freshly opened screen: black, drawing in white.
// Called by initgraph (open_screen.cpp) once the display is open.
void ResetScreenState();

#endif
