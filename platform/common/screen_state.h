// SPDX-License-Identifier: GPL-2.0-or-later
// What the back ends share beyond the contract: drawing state, the result of
// opening the screen, and the stroked font.
#ifndef MOLV_PLATFORM_COMMON_SCREEN_STATE_H
#define MOLV_PLATFORM_COMMON_SCREEN_STATE_H

#include <cstdint>

// Palette index of lines and text; set by setcolor, read by line.
extern uint8_t drawColour;
// Palette index cleardevice fills with; set by setbkcolor.
extern uint8_t backgroundColour;

// Back to the state of a freshly opened screen: black, drawing in white.
// Called by both back ends' initgraph.
void ResetScreenState();

// Records the outcome of initgraph for graphresult and grapherrormsg. reason
// is the back end's own explanation (may be empty); it is copied.
void SetGraphResult(int code, const char *reason);

// What every initgraph does first: refuses any driver and mode but VGA and
// VGAHI, then loads the stroked font, so that a missing font opens no
// screen. Records the failure and returns false when either fails.
bool PrepareGraphics(const int *graphDriver, const int *graphMode);

// The stroked font file initgraph loads; the default is Debian's
// hershey-fonts-data copy of the simplex Roman font.
extern const char *const defaultStrokeFontFile;

// Chooses another font file for the next initgraph (tests use it to show
// what a missing font does) and drops the font loaded so far. nullptr goes
// back to the default.
void SetStrokeFontFile(const char *path);

// Loads and pre-scales the font unless it is loaded already. On failure
// records grNoFont with the reason and returns false.
bool LoadStrokeFont();

// Width in pixels of text in the stroked font: every pixel outtextxy sets for
// it at (x, y) lies in [x, x + width) x [y, y + strokeTextHeight).
int64_t TextWidth(const char *text);
// Rows a line of text touches, descenders included; the program's lines are
// ten rows apart, which leaves one blank row between them.
constexpr int strokeTextHeight = 9;

#endif
