// SPDX-License-Identifier: GPL-2.0-or-later
// Reading keys from the SDL2 window, and what its other events ask for: a close, a new picture, full screen, the mouse.
#include "platform/platform.h"
#include "platform/common/keyboard.h"
#include "platform/sdl/key_table.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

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
    bool full = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(sdlWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A close request is no key: the program asks whether to quit.
static uint16_t CloseRequest()
{
    windowCloseRequested = true;
    return 0;
}

uint16_t WaitForKey()
{
    if (sdlWindow == nullptr) {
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
                ShowWholeWindow();
                break;
            }
            uint16_t key =
                BiosKeyWithText(keysym.scancode, ModifierBits(keysym.mod), (keysym.mod & KMOD_LALT) != 0, text);
            if (key != 0)
                return key;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            if (TakePointerEvent(sdlWindow, event))
                return 0;
            break;
        case SDL_QUIT:
            if (DisplayConnectionBroken(sdlWindow))
                DisplayLost();
            return CloseRequest();
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
                // The X server lost what the window showed (or never had
                // it): the whole window again, from the surface as it is.
                ShowWholeWindow();
                break;
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // A renderer draws the whole window anew; a window's own
                // surface is new after a resize, and filled whole.
                if (ShowsThroughTexture())
                    ShowWholeWindow();
                else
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
