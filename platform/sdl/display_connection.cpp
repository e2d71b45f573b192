// SPDX-License-Identifier: GPL-2.0-or-later
// Noticing that the X server has gone away from under the window.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <X11/Xlib.h>

// Xlib calls this when the connection to the server breaks, and ends the
// process itself (exit code 1, a line on standard error) if it returns; the
// program ends the run here instead, so that the edits are kept.
static int ConnectionLost(Display *)
{
    DisplayLost();
}

void WatchDisplayConnection()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(ConnectionLost);
}
