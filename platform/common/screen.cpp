// SPDX-License-Identifier: GPL-2.0-or-later
// The screen buffer, the palette and the drawing state shared by both back ends.
#include "platform/platform.h"
#include "platform/common/drawing_state.h"

#include <cstring>

uint8_t screenPixels[screenHeight][screenWidth];

const uint32_t paletteRgb[paletteSize] = {
    0x000000,   // 0 black
    0x0000AA,   // 1 blue
    0x00AA00,   // 2 green
    0x00AAAA,   // 3 cyan
    0xAA0000,   // 4 red
    0xAA00AA,   // 5 magenta
    0xAA5500,   // 6 brown
    0xAAAAAA,   // 7 light grey
    0x555555,   // 8 dark grey
    0x5555FF,   // 9 light blue
    0x55FF55,   // 10 light green
    0x55FFFF,   // 11 light cyan
    0xFF5555,   // 12 light red
    0xFF55FF,   // 13 light magenta
    0xFFFF55,   // 14 yellow
    0xFFFFFF,   // 15 white
};

uint8_t drawColour = 15;
uint8_t backgroundColour = 0;

// Out-of-range colours wrap into the palette the way the 16-colour hardware
// only ever looked at the low four bits.
static uint8_t PaletteIndex(int colour)
{
    return static_cast<uint8_t>(static_cast<unsigned>(colour) & (paletteSize - 1));
}

void setbkcolor(int colour)
{
    backgroundColour = PaletteIndex(colour);
}

void setcolor(int colour)
{
    drawColour = PaletteIndex(colour);
}

int getcolor()
{
    return drawColour;
}

// Only solid one-pixel lines and the one stroked font exist, which is all the
// program asks for; the calls are accepted so the program's set-up reads as
// it always did.
void setlinestyle(int, unsigned, int) {}

void settextstyle(int, int, int) {}

void cleardevice()
{
    memset(screenPixels, backgroundColour, sizeof screenPixels);
}

void ResetScreenState()
{
    drawColour = 15;
    backgroundColour = 0;
    memset(screenPixels, 0, sizeof screenPixels);
}
