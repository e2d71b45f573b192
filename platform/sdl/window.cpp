// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL2 window: opening it, showing the screen in it and reading its keys.
#include "platform/platform.h"
#include "platform/common/keyboard.h"
#include "platform/common/open_screen.h"
#include "platform/sdl/key_table.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_icon.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

// The window. Created by OpenBackEndDisplay, destroyed by closegraph; the key wait
// shows the screen in it.
static SDL_Window *window = nullptr;

static const char windowTitle[] = "molv - Thing Editor";

// The palette indices the window's surface shows now, row by row. Written
// and read by ShowScreen. A surface holds this picture once ShowScreen has
// marked it, by pointing its userdata here: the surface SDL makes anew for
// a resized window (perhaps at the old one's address) is unmarked.
static uint8_t shownPixels[screenHeight][screenWidth];
// The palette in the surface's pixel format. Set by ShowScreen with each new
// surface.
static uint32_t surfacePalette[paletteSize];
// Set when the X server must be given the whole window at the next
// ShowScreen although the picture has not changed (an expose). Set by
// WaitForKey, cleared by ShowScreen.
static bool wholeWindowWanted = false;

#ifdef __SANITIZE_ADDRESS__
// LeakSanitizer's hook. The session-bus library that SDL loads for input
// methods keeps memory it never frees once SDL lets go of it; that is no leak
// of this program.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Standard error stays the program's, empty, when a library's leak was
// suppressed.
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}

// Every library loaded so far stays loaded to the end: the graphics
// libraries SDL and Mesa unload with a renderer's window leave memory that
// only they held, reported as leaks of no module at all.
static int KeepLoaded(dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

static void KeepLibrariesLoaded()
{
    dl_iterate_phdr(KeepLoaded, nullptr);
}
#else
static void KeepLibrariesLoaded()
{
}
#endif

static void DestroyWindow()
{
    if (window != nullptr)
        SDL_DestroyWindow(window);
    window = nullptr;
}

static void FailDisplay(char *reason, size_t reasonSize)
{
    SDL_snprintf(reason, reasonSize, "%s", SDL_GetError());
    KeepLibrariesLoaded();
    DestroyWindow();
    SDL_Quit();
}

// ---- keeping standard error empty ----------------------------------------

// All the program's text goes to standard output, and the libraries it
// loads have nothing to tell the user there: SDL's own log is dropped, and
// so are the messages libwayland prints when no Wayland display answers.
static void DropSdlLog(void *, int, SDL_LogPriority, const char *)
{
}

static void DropWaylandLog(const char *, va_list)
{
}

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
        return OpenTextureScreen(window, reason, reasonSize);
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
    window = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth * scale,
                              screenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        FailDisplay(reason, reasonSize);
        return false;
    }
    // A window that cannot show the picture is left as it is, never shown:
    // the program ends at once with the reason, and SDL's teardown of such
    // a Wayland window loses memory of its own.
    if (!OpenPicture(reason, reasonSize))
        return false;
    SDL_SetWindowMinimumSize(window, screenWidth, screenHeight);
    SetWindowIcon(window);
    // Keys that type characters are taken by the character the layout gives
    // them, which comes as text input right behind the key press.
    SDL_StartTextInput();
    WatchDisplayConnection();
    // Shown before initgraph clears the buffer, which is no matter: the
    // screen reaches the window only when the program waits for a key.
    SDL_ShowWindow(window);
    return true;
}

// SDL itself stays initialised: SDL_Quit would unload the display libraries
// it opened, and what those leave behind would be reported as leaks by every
// sanitized run, while the process ends right after the screen is closed.
void closegraph()
{
    KeepLibrariesLoaded();
    CloseSpeaker();
    CloseTextureScreen();
    DestroyWindow();
}

// ---- showing the screen in the window --------------------------------------
//
// The screen is scaled by the largest whole number that fits the window and
// centred, with black around it. It is converted from palette indices
// straight into the window's own surface in one pass, and only the rows that
// differ from the picture the window already holds are converted and handed
// to the X server: a key that changes one line of text costs that line. A
// new surface (the first frame, a resize, Alt+Enter) is filled whole, and an
// expose hands the whole window over again.

// The same placement SDL's renderer gives a logical size with integer
// scaling: the largest whole factor that fits, the picture centred, the odd
// pixel of a centring on the right and at the bottom.
PictureBox PlacePicture(int width, int height)
{
    int scaleX = width / screenWidth;
    int scaleY = height / screenHeight;
    int scale = scaleX < scaleY ? scaleX : scaleY;
    if (scale < 1)
        scale = 1;
    return {scale, (width - screenWidth * scale) / 2, (height - screenHeight * scale) / 2};
}

// Writes screen row y into the surface, scale times over, every pixel as
// scale copies: 32-bit surfaces (every X11 true-colour visual) with one
// store per pixel pair at scale 2, others a pixel at a time.
static void ConvertRow(SDL_Surface *surface, const PictureBox &box, int y)
{
    const uint8_t *source = screenPixels[y];
    int bytesPerPixel = surface->format->BytesPerPixel;
    uint8_t *first = static_cast<uint8_t *>(surface->pixels) +
                     static_cast<ptrdiff_t>(box.top + y * box.scale) * surface->pitch +
                     static_cast<ptrdiff_t>(box.left) * bytesPerPixel;
    // Rows of the picture that fall outside a window smaller than it are
    // left out (the window's minimum size keeps that from happening).
    int rows = box.scale;
    int below = surface->h - (box.top + y * box.scale);
    if (rows > below)
        rows = below;
    int width = screenWidth;
    if (box.left + width * box.scale > surface->w)
        width = (surface->w - box.left) / box.scale;
    if (rows <= 0 || width <= 0)
        return;
    int pitch = surface->pitch;
    if (bytesPerPixel == 4 && box.scale == 2) {
        for (int x = 0; x < width; ++x) {
            uint64_t pair = surfacePalette[source[x]] * 0x100000001ull;
            for (int r = 0; r < rows; ++r)
                memcpy(first + r * pitch + x * 8, &pair, 8);
        }
    } else if (bytesPerPixel == 4 && box.scale == 1) {
        uint32_t *row = reinterpret_cast<uint32_t *>(first);
        for (int x = 0; x < width; ++x)
            row[x] = surfacePalette[source[x]];
    } else if (bytesPerPixel == 4) {
        for (int r = 0; r < rows; ++r) {
            uint32_t *row = reinterpret_cast<uint32_t *>(first + r * pitch);
            for (int x = 0; x < width; ++x) {
                uint32_t pixel = surfacePalette[source[x]];
                for (int k = 0; k < box.scale; ++k)
                    *row++ = pixel;
            }
        }
    } else {
        for (int r = 0; r < rows; ++r) {
            uint8_t *out = first + r * pitch;
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < box.scale; ++k) {
                    memcpy(out, &surfacePalette[source[x]], static_cast<size_t>(bytesPerPixel));
                    out += bytesPerPixel;
                }
        }
    }
}

// Paints black what lies around the picture; the picture's own pixels are
// each written once, by ConvertRow.
static void FillBorders(SDL_Surface *surface, const PictureBox &box)
{
    Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    int pictureWidth = screenWidth * box.scale;
    int pictureHeight = screenHeight * box.scale;
    SDL_Rect borders[4] = {
        {0, 0, surface->w, box.top},
        {0, box.top + pictureHeight, surface->w, surface->h - box.top - pictureHeight},
        {0, box.top, box.left, pictureHeight},
        {box.left + pictureWidth, box.top, surface->w - box.left - pictureWidth, pictureHeight},
    };
    for (const SDL_Rect &border : borders)
        if (border.w > 0 && border.h > 0)
            SDL_FillRect(surface, &border, black);
}

// Has the kernel map every page of a new surface in one call before it is
// written. A new window surface is fresh shared memory whose pages are
// otherwise mapped one fault at a time while the first picture is
// converted: 1,200 faults for a 1280x960 window, twice the time of the
// conversion itself. The advice changes no byte; where the kernel does not
// know it, it is refused and the faults happen as before.
static void MapSurfacePages(SDL_Surface *surface)
{
#ifdef MADV_POPULATE_WRITE
    long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    uintptr_t start = reinterpret_cast<uintptr_t>(surface->pixels);
    uintptr_t end = start + static_cast<uintptr_t>(surface->pitch) * static_cast<uintptr_t>(surface->h);
    start -= start % static_cast<uintptr_t>(page);
    madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)surface;
#endif
}

// Rows of the picture no further apart than this go to the X server as one
// rectangle: a few unchanged rows cost less than another request.
constexpr int rowGapJoined = 8;

// Shows the screen in the window, converting and sending only what changed.
static void ShowScreen()
{
    if (window == nullptr)
        return;
    if (ShowsThroughTexture()) {
        ShowScreenOnTexture(wholeWindowWanted);
        wholeWindowWanted = false;
        return;
    }
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->pixels == nullptr)
        return;
    PictureBox box = PlacePicture(surface->w, surface->h);
    if (surface->userdata != shownPixels) {
        // A new surface holds nothing yet: black around the picture, and
        // the picture converted whole.
        for (int i = 0; i < paletteSize; ++i) {
            uint32_t rgb = paletteRgb[i];
            surfacePalette[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                           static_cast<Uint8>(rgb));
        }
        MapSurfacePages(surface);
        FillBorders(surface, box);
        for (int y = 0; y < screenHeight; ++y)
            ConvertRow(surface, box, y);
        memcpy(shownPixels, screenPixels, sizeof shownPixels);
        surface->userdata = shownPixels;
        wholeWindowWanted = false;
        SDL_UpdateWindowSurface(window);
        return;
    }
    SDL_Rect changed[screenHeight / 2 + 1];
    int count = 0;
    for (int y = 0; y < screenHeight; ++y) {
        if (memcmp(screenPixels[y], shownPixels[y], screenWidth) == 0)
            continue;
        ConvertRow(surface, box, y);
        memcpy(shownPixels[y], screenPixels[y], screenWidth);
        int top = box.top + y * box.scale;
        SDL_Rect *last = count > 0 ? &changed[count - 1] : nullptr;
        if (last != nullptr && top - (last->y + last->h) <= rowGapJoined * box.scale) {
            last->h = top + box.scale - last->y;
        } else {
            changed[count++] = {box.left, top, screenWidth * box.scale, box.scale};
        }
    }
    if (wholeWindowWanted) {
        wholeWindowWanted = false;
        SDL_UpdateWindowSurface(window);
    } else if (count > 0) {
        SDL_UpdateWindowSurfaceRects(window, changed, count);
    }
}

void FrameComplete()
{
}

static unsigned ModifierBits(Uint16 mod)
{
    unsigned bits = 0;
    if (mod & KMOD_SHIFT)
        bits |= keyShift;
    if (mod & KMOD_CTRL)
        bits |= keyCtrl;
    if (mod & KMOD_ALT)
        bits |= keyAlt;
    if (mod & KMOD_CAPS)
        bits |= keyCapsLock;
    if (mod & KMOD_NUM)
        bits |= keyNumLock;
    return bits;
}

static void ToggleFullScreen()
{
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A close request is no key: the program asks whether to quit.
static uint16_t CloseRequest()
{
    windowCloseRequested = true;
    return 0;
}

uint16_t WaitForKey()
{
    if (window == nullptr) {
        // Without a window there is nobody to press a key: the program is
        // asked to close, and asked again when it asks whether to quit.
        return CloseRequest();
    }
    ShowScreen();
    if (TakePendingNotch())
        return 0;
    // The events already waiting came while the program was drawing or
    // beeping. Key repeats among them are dropped, so that a held key the
    // program is slow to act on (a refused key beeps for 100 ms while the
    // repeats keep coming) stops the moment it is let go instead of
    // draining a backlog; keys that were pressed are all kept.
    SDL_PumpEvents();
    int waiting = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (;;) {
        SDL_Event event;
        bool arrivedBusy = waiting > 0;
        if (arrivedBusy) {
            --waiting;
            if (SDL_PollEvent(&event) == 0) {
                waiting = 0;
                continue;
            }
        } else if (SDL_WaitEvent(&event) == 0) {
            SDL_Delay(10);
            continue;
        }
        switch (event.type) {
        case SDL_KEYDOWN: {
            // The text the key typed goes with it, also when the key is
            // dropped.
            char text[SDL_TEXTINPUTEVENT_TEXT_SIZE];
            TextOfKeyPress(text, sizeof text);
            if (arrivedBusy && event.key.repeat != 0)
                break;
            const SDL_Keysym &keysym = event.key.keysym;
            bool enter = keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
            if (enter && (keysym.mod & KMOD_ALT)) {
                if (event.key.repeat == 0)
                    ToggleFullScreen();
                wholeWindowWanted = true;
                ShowScreen();
                break;
            }
            uint16_t key = BiosKeyWithText(keysym.scancode, ModifierBits(keysym.mod), (keysym.mod & KMOD_LALT) != 0,
                                           text);
            if (key != 0)
                return key;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            if (TakePointerEvent(window, event))
                return 0;
            break;
        case SDL_QUIT:
            if (DisplayConnectionBroken(window))
                DisplayLost();
            return CloseRequest();
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
                // The X server lost what the window showed (or never had
                // it): the whole window again, from the surface as it is.
                wholeWindowWanted = true;
                ShowScreen();
                break;
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // A renderer draws the whole window anew; a window's own
                // surface is new after a resize, and filled whole.
                wholeWindowWanted = ShowsThroughTexture();
                ShowScreen();
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}
