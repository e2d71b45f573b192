// SPDX-License-Identifier: GPL-2.0-or-later
// Map editor screen: opening the graphics screen, the map view with its status
// panel, the editing loop and the end of a session cut short.
#ifndef MOLV_EDITOR_H
#define MOLV_EDITOR_H

#include <cstdint>

struct Thing;

// The thing under the centre mark at the latest draw, or none. Written only
// by DrawMapView; the editing loop reads it for Del and Ins.
extern Thing *selectedThing;

// The editing loop's view. Exists while EditThings runs.
struct ViewState {
    int16_t centreX;
    int16_t centreY;
    int16_t scale;   // map units per pixel, 1 to 40
    int16_t speed;   // scroll step in pixels, 20 or 1
};

// The view of the running loop, for tests and the fuzz harness to look at
// between keys; the loop itself is its only writer.
extern ViewState viewState;

constexpr int16_t minScale = 1;
constexpr int16_t maxScale = 40;
constexpr int16_t startScale = 10;
constexpr int16_t fastSpeed = 20;
constexpr int16_t slowSpeed = 1;

// True once the session in progress has inserted or deleted a thing, unless
// it ended with Q then Y. Written by EditThings; read by the rescue of a
// session cut short (editor/rescue.cpp).
extern bool listChanged;

// Called by molv once the things are read: opens the 640x480 screen. A screen
// that cannot be opened ends the run with "graphics error (<reason>)".
void OpenDisplay();
// Called by molv when the editing loop has ended: closes the screen. Cannot
// fail.
void CloseDisplay();
// Called by the editing loop for every frame (and by the benchmarks): draws
// the level's lines, the things and the status panel for the view, and sets
// selectedThing. Cannot fail.
void DrawMapView(int16_t centreX, int16_t centreY, int16_t scale);
// Called by DrawMapView (and the benchmark's reference frame): draws the
// status panel lines for the view and the selected thing (or none). Cannot
// fail.
void DrawStatusPanel(int16_t centreX, int16_t centreY, const Thing *selected);
// Called by molv between OpenDisplay and CloseDisplay: reads keys and edits
// the list until E or Q then Y. Returns true when it ended with E after a
// change, so that the list is to be saved. Only an insertion can fail ("out
// of memory"); a signal or a lost display may end the run while the loop
// waits for a key.
bool EditThings();
// Called by molv before the screen opens: from here on SIGTERM, SIGHUP and
// the loss of the display end the run with exit code 20, the edits of a
// changed list saved beside outputName first (or, when no file can be made
// there, to a rescue file: RescueList). The signals come in only while
// ReadKey waits (GuardEdits sets keyWaitHook for that), so that they always
// find the list whole. Flushes standard output, since that end writes its
// line past the buffer. Cannot fail.
void GuardEdits(const char *outputName);
// Called by molv after the screen closed, before the final save: the signals
// come in from now on, so that a save that waits (a slow disk) can still be
// ended, with the edits rescued as while a key was awaited. Cannot fail.
void LetSignalsInForTheSave();

#endif
