// SPDX-License-Identifier: GPL-2.0-or-later
// Noticing that the X server or the Wayland compositor has gone away from under the window.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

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

// SDL turns a failed Wayland connection into a quit request and carries on
// without a window; the connection's own error tells that from a user's
// request. The library is the one SDL loaded, reached by its name.
bool DisplayConnectionBroken(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    void *wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (wayland == nullptr)
        return false;
    using GetError = int (*)(void *);
    GetError getError = reinterpret_cast<GetError>(dlsym(wayland, "wl_display_get_error"));
    bool broken = getError != nullptr && getError(info.info.wl.display) != 0;
    dlclose(wayland);
    return broken;
}
