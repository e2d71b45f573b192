// SPDX-License-Identifier: GPL-2.0-or-later
// The platform contract: the graphics screen, the keyboard and the speaker.
//
// The program talks to the machine only through this header. It stands in for
// the DOS graphics library, the BIOS keyboard service and the PC speaker, under
// the names the program's code uses. Two back ends implement it: the SDL2
// window (molv) and the script-driven headless replay (molv-replay). The
// screen itself, line drawing and text are shared by both (platform/common).
#ifndef MOLV_PLATFORM_H
#define MOLV_PLATFORM_H

#include <cstdint>

// ---- graphics -------------------------------------------------------------

// Driver and mode numbers accepted by initgraph.
constexpr int VGA = 9;
constexpr int VGAHI = 2;

// graphresult codes. 0 means the screen is open; failures are negative.
constexpr int grOk = 0;
constexpr int grNoDisplay = -2;   // no display could be opened
constexpr int grInvalidMode = -10;

// Screen geometry and the 16-colour palette indices in use.
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int paletteSize = 16;

// The screen: one palette index (0 to 15) per pixel, row by row. Drawn in
// software, identical in every back end; read by the back ends to show it and
// by tests and benchmarks to compare pictures.
extern uint8_t screenPixels[screenHeight][screenWidth];

// RGB of each palette index: the standard EGA/VGA colours.
extern const uint32_t paletteRgb[paletteSize];

// Opens the 640x480 16-colour screen. Sets the result read by graphresult.
void initgraph(int *graphDriver, int *graphMode, const char *driverPath);
// Result of the last initgraph: grOk or a negative code. Reading it resets it.
int graphresult();
// Text for a graphresult code, including the back end's reason if it had one.
const char *grapherrormsg(int errorCode);
void setbkcolor(int colour);
void setlinestyle(int lineStyle, unsigned pattern, int thickness);
void settextstyle(int font, int direction, int charSize);
void setcolor(int colour);
int getcolor();
// Fills the whole screen with the background colour; the drawing colour stays.
void cleardevice();
// Bresenham line including both end points, clipped at the screen edges.
void line(int x1, int y1, int x2, int y2);
// Draws text in the stroked font, top-left corner of the first letter at (x, y),
// letters six pixels apart, in the drawing colour; nothing behind it is erased.
void outtextxy(int x, int y, const char *text);
void closegraph();

// Font numbers and the font this layer provides.
constexpr int SMALL_FONT = 2;
constexpr int HORIZ_DIR = 0;

// Called by the map view when it has drawn a complete picture. The replay
// traces it; the window has nothing to do (it shows the screen when the
// program waits for a key).
void FrameComplete();

// ---- keyboard -------------------------------------------------------------

// Waits for one keystroke and returns its BIOS value: character code in the
// low byte, PC scan code (set 1) in the high byte. A request to close the
// window ends the wait too: WaitForKey then sets windowCloseRequested and
// returns 0.
uint16_t WaitForKey();

// Set by a back end's WaitForKey when the user asked to close the window;
// the program reads it after each key and clears it once it has asked
// whether to quit.
extern bool windowCloseRequested;

// Called for every key the editing loop, its quit prompt and the picker wait
// for: WaitForKey, or keyWaitHook once one is set. After a close request it
// returns 0 with windowCloseRequested set. Cannot fail.
uint16_t ReadKey();

// The wait ReadKey calls in place of WaitForKey (which the hook calls itself).
// Set once, by the editor's GuardEdits before the screen opens, so that the
// signals that end a session come in only while a key is awaited; called only
// by ReadKey. None until then.
extern uint16_t (*keyWaitHook)();

// ---- mouse ----------------------------------------------------------------
// A left click on the screen pixel (x, y), or a wheel notch (+1 away from the user).
constexpr int pointerNone = 0, pointerClick = 1, pointerWheel = 2;
struct PointerAction {
    int kind, x, y, notches;
};
// Set by the program around the key reads the mouse may end (else it is
// dropped); WaitForKey then returns 0 with pointerAction set, which the
// program clears (kind pointerNone) once it has acted.
extern bool pointerWanted;
extern PointerAction pointerAction;

// Called by a back end when its display has gone away under the program (the
// connection to the X server or the Wayland compositor lost). Provided by
// the program, which ends the run there; it must not return.
[[noreturn]] void DisplayLost();

// ---- speaker --------------------------------------------------------------

// Starts a square-wave tone of the given frequency; it sounds until SpeakerOff.
void SpeakerTone(unsigned frequency);
void SpeakerOff();
// Waits the given number of milliseconds.
void DelayMs(unsigned milliseconds);

// Called for every refused key, by the editing loop and the picker: 640 Hz
// for 100 ms, then silence. Cannot fail.
void Beep();

#endif
