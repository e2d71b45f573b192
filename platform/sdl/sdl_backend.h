// SPDX-License-Identifier: GPL-2.0-or-later
// What the files of the SDL2 back end share.
#ifndef MOLV_PLATFORM_SDL_SDL_BACKEND_H
#define MOLV_PLATFORM_SDL_SDL_BACKEND_H

#include <cstddef>

struct SDL_Window;

// The window. Created by OpenBackEndDisplay and destroyed by closegraph
// (open_video.cpp); the key wait shows the screen in it and reads its events.
extern SDL_Window *sdlWindow;

// Shows the screen in the window, converting and handing to the X server
// only the rows that changed since the last time. Called by WaitForKey.
void ShowScreen();
// Shows the screen and hands the X server the whole window, changed or not:
// after an expose, or when the window went to or from full screen. Called by
// WaitForKey.
void ShowWholeWindow();

// Silences and closes the audio device if a tone opened it. Called by
// closegraph.
void CloseSpeaker();

// Has the loss of the X server's connection end the run through DisplayLost
// when SDL's video runs on X11. Called by initgraph once the window exists.
void WatchDisplayConnection();

// True when SDL's video runs on Wayland and the connection to the
// compositor has failed, which SDL reports as a quit request. Called by
// WaitForKey at a quit request.
bool DisplayConnectionBroken(SDL_Window *window);

// Where the picture lies in a window (or drawable) of that size: the
// largest whole scale that fits, centred, the odd pixel of a centring on
// the right and at the bottom.
struct PictureBox {
    int scale;   // each screen pixel is scale x scale window pixels
    int left, top;
};
PictureBox PlacePicture(int width, int height);

// The screen through SDL's renderer and a streaming texture, for windows
// without a surface of their own. OpenTextureScreen is called once the
// window exists; false with SDL's reason when the renderer or the texture
// cannot be made. ShowScreenOnTexture uploads the rows that changed and
// presents them, or presents anyway when whole is set (an expose, a
// resize). CloseTextureScreen is called by closegraph.
// PrepareTextureScreen is called before such a window is made.
void PrepareTextureScreen();
bool OpenTextureScreen(SDL_Window *window, char *reason, size_t reasonSize);
bool ShowsThroughTexture();
void ShowScreenOnTexture(bool whole);
void CloseTextureScreen();

// The text SDL queued right behind the key press just taken (the layout's
// character), taken from the queue; "" when it typed none.
void TextOfKeyPress(char *text, size_t size);

// What the mouse does while the program takes it (pointerWanted): a left
// click on the picture or a wheel event ends the key wait, with
// pointerAction set to the click or the event's first notch; the other
// notches follow at the next waits (TakePendingNotch). True when
// pointerAction was set.
union SDL_Event;
bool TakePointerEvent(SDL_Window *window, const SDL_Event &event);
bool TakePendingNotch();

#endif
