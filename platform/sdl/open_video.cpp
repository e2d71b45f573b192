// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the SDL2 window on a real display, with nothing said on standard error, and closing it.
#include "platform/platform.h"
#include "platform/common/open_screen.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_icon.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

SDL_Window *sdlWindow = nullptr;

static const char windowTitle[] = "molv - Thing Editor";

static void DestroyWindow()
{
    if (sdlWindow != nullptr)
        SDL_DestroyWindow(sdlWindow);
    sdlWindow = nullptr;
}

static void FailDisplay(char *reason, size_t reasonSize)
{
    SDL_snprintf(reason, reasonSize, "%s", SDL_GetError());
    DestroyWindow();
    SDL_Quit();
}

// ---- keeping standard error empty ----------------------------------------

// All the program's text goes to standard output, and the libraries it
// loads have nothing to tell the user there: SDL's own log is dropped, and
// so are the messages libwayland prints when no Wayland display answers.
static void DropSdlLog(void *, int, SDL_LogPriority, const char *) {}

static void DropWaylandLog(const char *, va_list) {}

// SDL loads libwayland-client itself when it tries its Wayland driver;
// opening the same library first gives it the handler. Called only before
// that driver is tried, so an X11 session never loads the library.
static void SilenceWayland()
{
    void *wayland = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (wayland == nullptr)
        return;
    using SetHandler = void (*)(void (*)(const char *, va_list));
    SetHandler set = reinterpret_cast<SetHandler>(dlsym(wayland, "wl_log_set_handler_client"));
    if (set != nullptr)
        set(DropWaylandLog);
}

// Starts SDL's video on a real display. Left to itself SDL falls back to its
// off-screen driver when no display answers, and the program would then wait
// for keys from a window nobody sees; such drivers are used only when
// SDL_VIDEODRIVER asks for them by name.
static bool OpenVideo(char *reason, size_t reasonSize)
{
    const char *chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') {
        if (SDL_strcasestr(chosen, "wayland") != nullptr)
            SilenceWayland();
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return true;
        FailDisplay(reason, reasonSize);
        return false;
    }
    char reasons[256] = "";
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char *driver = SDL_GetVideoDriver(i);
        if (driver == nullptr || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
            SDL_strcmp(driver, "evdev") == 0)
            continue;
        if (SDL_strcmp(driver, "wayland") == 0)
            SilenceWayland();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return true;
        size_t used = SDL_strlen(reasons);
        SDL_snprintf(reasons + used, sizeof reasons - used, "%s%s", used > 0 ? "; " : "", SDL_GetError());
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    SDL_snprintf(reason, reasonSize, "%s", reasons[0] != '\0' ? reasons : "this SDL has no display driver");
    SDL_Quit();
    return false;
}

// Sets an environment variable for a moment; the old value comes back with
// RestoreVariable. Used only around the start of SDL's video.
struct SavedVariable {
    const char *name;
    char *value;   // nullptr when it was not set
};

static SavedVariable SetVariable(const char *name, const char *value)
{
    const char *previous = getenv(name);
    SavedVariable saved = {name, previous != nullptr ? strdup(previous) : nullptr};
    setenv(name, value, 1);
    return saved;
}

static void RestoreVariable(const SavedVariable &saved)
{
    if (saved.value != nullptr)
        setenv(saved.name, saved.value, 1);
    else
        unsetenv(saved.name);
    free(saved.value);
}

// The program takes the characters of the keyboard's layout (text input)
// but composes nothing beyond what the layout itself types, so the input
// methods SDL sets up while its video starts are never used, and SDL is kept
// from the two slow ways to them:
// - In a UTF-8 locale the X input method makes the X library read the
//   locale's whole compose table first, about a third of the window's
//   start-up. SDL opens it in the locale the environment names, so for that
//   moment the environment names the plain C locale; the program's own
//   output does not depend on it, and the characters it tests are ASCII,
//   which the layout types alike in every locale.
// - SDL reaches the desktop's input method server through the session bus,
//   and where no session bus is running the bus library starts a helper
//   program to look for one. The program needs nothing else of the bus (the
//   screen saver is allowed), so for that moment the bus has an address
//   that names no transport: the connection fails at once and SDL does not
//   try again.
static bool OpenVideoInPlainLocale(char *reason, size_t reasonSize)
{
    SavedVariable locale = SetVariable("LC_ALL", "C");
    SavedVariable bus = SetVariable("DBUS_SESSION_BUS_ADDRESS", "none:");
    bool opened = OpenVideo(reason, reasonSize);
    RestoreVariable(bus);
    RestoreVariable(locale);
    return opened;
}

// The largest whole-number multiple of 640x480 that fits the desktop's free
// area. The window's frame is not known before the window is shown, so room
// is kept for a title bar; side borders are thin or none on today's desktops.
static int StartingScale()
{
    constexpr int frameWidth = 0;
    constexpr int frameHeight = 48;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return 1;
    int scaleX = (usable.w - frameWidth) / screenWidth;
    int scaleY = (usable.h - frameHeight) / screenHeight;
    int scale = scaleX < scaleY ? scaleX : scaleY;
    return scale < 1 ? 1 : scale;
}

// Where the picture goes. On X11 the window's own surface. Elsewhere
// (Wayland) a surface is SDL's texture the size of the window, converted and
// handed over whole at every frame, so the picture goes to a 640x480 texture
// that the renderer scales. An environment that turns SDL's framebuffer
// acceleration off there asks for a window SDL cannot show (it would give no
// surface, and say nothing): the failure is the program's one line, never a
// window that never appears.
static bool OpenPicture(char *reason, size_t reasonSize)
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (SDL_strcmp(driver, "x11") == 0)
        return true;
    if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE))
        return OpenTextureScreen(sdlWindow, reason, reasonSize);
    SDL_snprintf(reason, reasonSize,
                 "SDL_FRAMEBUFFER_ACCELERATION is off, and SDL's %s driver shows a window only through "
                 "an accelerated renderer",
                 driver);
    return false;
}

bool OpenBackEndDisplay(char *reason, size_t reasonSize)
{
    // Signals are the program's own to handle (it keeps the edits on
    // SIGTERM and SIGHUP); SDL turns none of them into a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An editor waiting for a key is idle: the screen saver may come.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window's class and app id, by which the desktop finds molv.desktop
    // and with it the name and icon, whatever name the program runs under.
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "molv");
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", "molv");
    SDL_LogSetOutputFunction(DropSdlLog, nullptr);
    if (!OpenVideoInPlainLocale(reason, reasonSize))
        return false;
    // The picture is drawn in software and only scaled into the window's own
    // surface. On X11 that surface is a shared-memory image the X server
    // reads directly; left to itself SDL would back it with an OpenGL
    // texture instead, and first load the whole OpenGL stack: a tenth of a
    // second and 90 MB under a software OpenGL before the first picture.
    // Drivers without a surface of their own keep SDL's texture-backed one.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    else
        PrepareTextureScreen();
    int scale = StartingScale();
    sdlWindow = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth * scale,
                                 screenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdlWindow == nullptr) {
        FailDisplay(reason, reasonSize);
        return false;
    }
    // A window that cannot show the picture is left as it is, never shown:
    // the program ends at once with the reason, and SDL's teardown of such
    // a Wayland window loses memory of its own.
    if (!OpenPicture(reason, reasonSize))
        return false;
    SDL_SetWindowMinimumSize(sdlWindow, screenWidth, screenHeight);
    SetWindowIcon(sdlWindow);
    // Keys that type characters are taken by the character the layout gives
    // them, which comes as text input right behind the key press.
    SDL_StartTextInput();
    WatchDisplayConnection();
    // Shown before initgraph clears the buffer, which is no matter: the
    // screen reaches the window only when the program waits for a key.
    SDL_ShowWindow(sdlWindow);
    return true;
}

// SDL itself stays initialised: SDL_Quit would unload the display libraries
// it opened, and what those leave behind would be reported as leaks by every
// sanitized run, while the process ends right after the screen is closed.
void closegraph()
{
    CloseSpeaker();
    CloseTextureScreen();
    DestroyWindow();
}
