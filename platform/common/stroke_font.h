// SPDX-License-Identifier: GPL-2.0-or-later
// The stroked font of the screen texts: making it ready and measuring text in it.
#ifndef MOLV_PLATFORM_COMMON_STROKE_FONT_H
#define MOLV_PLATFORM_COMMON_STROKE_FONT_H

#include <cstdint>

// Draws the glyphs' strokes once into the lists of pixels outtextxy copies;
// nothing after the first call. Its data is checked when it is compiled, so
// it cannot fail. Called by initgraph.
void PrepareStrokeFont();

// Pixels from one letter's corner to the next: every character, the space
// included, has the same, so that text padded with spaces lines up in columns.
constexpr int strokeAdvance = 6;

// Width in pixels of text in the stroked font: every pixel outtextxy sets for
// it at (x, y) lies in [x, x + width) x [y, y + strokeTextHeight).
int64_t TextWidth(const char *text);
// Rows a line of text touches, descenders included; the program's lines are
// ten rows apart, which leaves one blank row between them.
constexpr int strokeTextHeight = 9;

#endif
