// SPDX-License-Identifier: GPL-2.0-or-later
// The window's text input and mouse, turned into what the program reads.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

// Notches of a wheel event not handed to the program yet, one a key read;
// positive away from the user. Set and used up by TakePointerEvent and
// TakePendingNotch.
static int pendingNotches = 0;

void TextOfKeyPress(char *text, size_t size)
{
    text[0] = '\0';
    SDL_Event next;
    // SDL queues a key press and the text it typed one right after the other,
    // from the same event of the display: the text, if any, is next.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || next.type != SDL_TEXTINPUT)
        return;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    SDL_strlcpy(text, next.text.text, size);
}

bool TakePendingNotch()
{
    if (!pointerWanted)
        pendingNotches = 0;
    if (pendingNotches == 0)
        return false;
    int notch = pendingNotches > 0 ? 1 : -1;
    pendingNotches -= notch;
    pointerAction = {pointerWheel, 0, 0, notch};
    return true;
}

// The screen pixel under a point of the window, false on the black around
// the picture. The picture is placed in the drawable's pixels, which a
// scaled desktop makes more than the window's.
static bool ScreenPixelAt(SDL_Window *window, int windowX, int windowY, int &x, int &y)
{
    int width, height, drawableWidth, drawableHeight;
    SDL_GetWindowSize(window, &width, &height);
    if (SDL_GetRendererOutputSize(SDL_GetRenderer(window), &drawableWidth, &drawableHeight) != 0) {
        drawableWidth = width;
        drawableHeight = height;
    }
    if (width <= 0 || height <= 0)
        return false;
    PictureBox box = PlacePicture(drawableWidth, drawableHeight);
    int pixelX = windowX * drawableWidth / width - box.left;
    int pixelY = windowY * drawableHeight / height - box.top;
    if (pixelX < 0 || pixelY < 0 || pixelX >= screenWidth * box.scale || pixelY >= screenHeight * box.scale)
        return false;
    x = pixelX / box.scale;
    y = pixelY / box.scale;
    return true;
}

bool TakePointerEvent(SDL_Window *window, const SDL_Event &event)
{
    if (!pointerWanted)
        return false;
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        int x, y;
        if (!ScreenPixelAt(window, event.button.x, event.button.y, x, y))
            return false;
        pointerAction = {pointerClick, x, y, 0};
        return true;
    }
    if (event.type == SDL_MOUSEWHEEL) {
        pendingNotches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        return TakePendingNotch();
    }
    return false;
}
