// SPDX-License-Identifier: GPL-2.0-or-later
// Map editor screen: opening the graphics screen, the map view with its status
// panel, the editing loop and the beep that answers a refused key.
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

// True once the session in progress has inserted or deleted a thing. Written
// by EditThings; read by EditThings at its end and by the rescue of a session
// cut short (editor/rescue.cpp).
extern bool listChanged;

void OpenDisplay();
void CloseDisplay();
void DrawMapView(int16_t centreX, int16_t centreY, int16_t scale);
// Draws the status panel lines for the view and the selected thing (or none).
void DrawStatusPanel(int16_t centreX, int16_t centreY, const Thing *selected);
// The editing session; true when it ended with E after a change, so that the
// list is to be saved.
bool EditThings();
// Waits for the next key of the session. Every wait of the editor and the
// picker goes through it: while it waits (and only then) SIGTERM and SIGHUP
// may end the run, so that they always find the list whole. After a close
// request it returns 0 with windowCloseRequested set.
uint16_t ReadKey();
// From here on SIGTERM, SIGHUP and the loss of the display end the run with
// exit code 20, and the edits of a changed list are saved beside
// outputName first. Standard output is flushed, since the end writes its line
// past the buffer.
void GuardEdits(const char *outputName);
// 640 Hz for 100 ms, then silence.
void Beep();

#endif
