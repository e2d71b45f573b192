// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon, compiled into the program.
#ifndef MOLV_PLATFORM_SDL_WINDOW_ICON_H
#define MOLV_PLATFORM_SDL_WINDOW_ICON_H

#include <SDL.h>

// The bytes of the 128x128 PNG of data/icons, written into the build at
// configure time.
extern const unsigned char windowIconPng[];
extern const unsigned long windowIconPngSize;

// Gives the window the program's icon. An icon that cannot be decoded
// leaves the window with the desktop's default one: it is no reason to stop.
void SetWindowIcon(SDL_Window *window);

#endif
