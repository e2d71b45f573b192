// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL2 window: opening it, showing the screen in it and reading its keys.
#include "platform/platform.h"
#include "platform/common/keyboard.h"
#include "platform/common/open_screen.h"
#include "platform/sdl/key_table.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_icon.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

// The window and what draws into it. Created by OpenBackEndDisplay, destroyed by
// closegraph; the key wait shows the screen through them.
static SDL_Window *window = nullptr;
static SDL_Renderer *renderer = nullptr;
static SDL_Texture *texture = nullptr;

// True while the last key handed to the program was Q or q, typed or made by
// a close request, and no picture has been finished since: the program is
// then showing its quit prompt, so the next close request confirms it.
// Written by WaitForKey and FrameComplete.
static bool quitPromptShown = false;

static const char windowTitle[] = "molv - Thing Editor";

#ifdef __SANITIZE_ADDRESS__
// LeakSanitizer's hook. The session-bus library that SDL loads for input
// methods keeps memory it never frees once SDL lets go of it; that is no leak
// of this program.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

static void DestroyWindow()
{
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

static void FailDisplay(char *reason, size_t reasonSize)
{
    SDL_snprintf(reason, reasonSize, "%s", SDL_GetError());
    DestroyWindow();
    SDL_Quit();
}

// Starts SDL's video on a real display. Left to itself SDL falls back to its
// off-screen driver when no display answers, and the program would then wait
// for keys from a window nobody sees; such drivers are used only when
// SDL_VIDEODRIVER asks for them by name.
static bool OpenVideo(char *reason, size_t reasonSize)
{
    const char *chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') {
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

// The program reads keys by their scan codes and takes no text input, so the
// X input method that SDL opens while its video starts is never used. In a
// UTF-8 locale opening it makes the X library read the locale's whole compose
// table first, about a third of the window's start-up. SDL opens it in the
// locale the environment names, so for that moment alone the environment
// names the plain C locale; the program's own output does not depend on it.
static bool OpenVideoInPlainLocale(char *reason, size_t reasonSize)
{
    const char *previous = getenv("LC_ALL");
    char *saved = previous != nullptr ? strdup(previous) : nullptr;
    setenv("LC_ALL", "C", 1);
    bool opened = OpenVideo(reason, reasonSize);
    if (saved != nullptr)
        setenv("LC_ALL", saved, 1);
    else
        unsetenv("LC_ALL");
    free(saved);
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

bool OpenBackEndDisplay(char *reason, size_t reasonSize)
{
    // Ctrl+C and kill end the program as they end any other; only the
    // window's own close button turns into a key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // An editor waiting for a key is idle: the screen saver may come.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The picture is drawn in software and only scaled into the window,
    // which SDL's software renderer does about as fast as a GPU one; asking
    // for a GPU renderer, or letting SDL back the window's surface with one,
    // first loads the whole OpenGL stack: a tenth of a second and 90 MB of
    // memory under a software OpenGL, before the first picture shows.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!OpenVideoInPlainLocale(reason, reasonSize))
        return false;
    int scale = StartingScale();
    window = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth * scale,
                              screenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        FailDisplay(reason, reasonSize);
        return false;
    }
    SDL_SetWindowMinimumSize(window, screenWidth, screenHeight);
    SetWindowIcon(window);

    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr)
        renderer = SDL_CreateRenderer(window, -1, 0);   // a display without window surfaces
    if (renderer == nullptr) {
        FailDisplay(reason, reasonSize);
        return false;
    }
    // Whole-number scaling keeps every screen pixel the same size; what is
    // left of the window stays black around the picture.
    SDL_RenderSetLogicalSize(renderer, screenWidth, screenHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidth,
                                screenHeight);
    if (texture == nullptr) {
        FailDisplay(reason, reasonSize);
        return false;
    }
    // Keys are read as key presses; text input would only add events.
    SDL_StopTextInput();
    quitPromptShown = false;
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
    CloseSpeaker();
    DestroyWindow();
}

// Copies the screen into the window.
static void ShowScreen()
{
    if (renderer == nullptr)
        return;
    void *pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < screenHeight; ++y) {
            uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + y * pitch);
            const uint8_t *source = screenPixels[y];
            for (int x = 0; x < screenWidth; ++x)
                row[x] = 0xFF000000u | paletteRgb[source[x]];
        }
        SDL_UnlockTexture(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void FrameComplete()
{
    quitPromptShown = false;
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

static uint16_t HandKey(uint16_t key)
{
    int character = key & 0xFF;
    quitPromptShown = character == 'q' || character == 'Q';
    return key;
}

uint16_t WaitForKey()
{
    if (window == nullptr) {
        // Without a window there is nobody to press a key: the program is
        // told to quit, and told yes when it asks.
        return HandKey(quitPromptShown ? 0x1579 : 0x1071);
    }
    ShowScreen();
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            SDL_Delay(10);
            continue;
        }
        switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keysym &keysym = event.key.keysym;
            bool enter = keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
            if (enter && (keysym.mod & KMOD_ALT)) {
                if (event.key.repeat == 0)
                    ToggleFullScreen();
                ShowScreen();
                break;
            }
            uint16_t key = BiosKeyFor(keysym.scancode, ModifierBits(keysym.mod));
            if (key != 0)
                return HandKey(key);
            break;
        }
        case SDL_QUIT:
            // Closing the window is Q, so the program asks before it drops
            // the edits; closing it again while it asks is the answer yes.
            return HandKey(quitPromptShown ? 0x1579 : 0x1071);
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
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
