// SPDX-License-Identifier: GPL-2.0-or-later
// What the files of the SDL2 back end share.
#ifndef MOLV_PLATFORM_SDL_SDL_BACKEND_H
#define MOLV_PLATFORM_SDL_SDL_BACKEND_H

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

#endif
