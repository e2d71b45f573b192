// SPDX-License-Identifier: GPL-2.0-or-later
// What the files of the SDL2 back end share.
#ifndef MOLV_PLATFORM_SDL_SDL_BACKEND_H
#define MOLV_PLATFORM_SDL_SDL_BACKEND_H

// Silences and closes the audio device if a tone opened it. Called by
// closegraph.
void CloseSpeaker();

// Has the loss of the X server's connection end the run through DisplayLost
// when SDL's video runs on X11. Called by initgraph once the window exists.
void WatchDisplayConnection();

#endif
