// SPDX-License-Identifier: GPL-2.0-or-later
// The stroked font of the screen texts: loading it and measuring text in it.
#ifndef MOLV_PLATFORM_COMMON_STROKE_FONT_H
#define MOLV_PLATFORM_COMMON_STROKE_FONT_H

#include <cstdint>

// The stroked font file initgraph loads; the default is Debian's
// hershey-fonts-data copy of the simplex Roman font.
extern const char *const defaultStrokeFontFile;

// Chooses another font file for the next initgraph (tests use it to show
// what a missing font does) and drops the font loaded so far. nullptr goes
// back to the default.
void SetStrokeFontFile(const char *path);

// Loads and pre-scales the font unless it is loaded already. Returns nullptr
// when the font is ready, else why it is not ("FILE: reason"), valid until
// the next call. Called by initgraph.
const char *LoadStrokeFont();

// Width in pixels of text in the stroked font: every pixel outtextxy sets for
// it at (x, y) lies in [x, x + width) x [y, y + strokeTextHeight).
int64_t TextWidth(const char *text);
// Rows a line of text touches, descenders included; the program's lines are
// ten rows apart, which leaves one blank row between them.
constexpr int strokeTextHeight = 9;

#endif
