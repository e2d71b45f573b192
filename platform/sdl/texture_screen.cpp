// SPDX-License-Identifier: GPL-2.0-or-later
// The screen shown through SDL's renderer: a 640x480 streaming texture scaled by a whole number into the window.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

// The renderer and its texture, for a window that has no surface of its own
// (Wayland). Made by OpenTextureScreen, destroyed by CloseTextureScreen;
// null while the window shows the screen through its own surface.
static SDL_Renderer *renderer = nullptr;
static SDL_Texture *texture = nullptr;

// The palette indices the texture holds, row by row, once textureFilled is
// set. Written by ShowScreenOnTexture only.
static uint8_t texturePixels[screenHeight][screenWidth];
static bool textureFilled = false;

void CloseTextureScreen()
{
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    textureFilled = false;
}

void PrepareTextureScreen()
{
    // Where the graphics library is Mesa's software renderer, a frame is one
    // texture drawn once per key, and waking its worker threads for it
    // costs more than they save: half the processor time of a key. Real
    // graphics drivers do not read the variable; a value set by the user
    // stays. SDL starts the graphics library with the window.
    setenv("LP_NUM_THREADS", "0", 0);
}

bool OpenTextureScreen(SDL_Window *window, char *reason, size_t reasonSize)
{
    // Each screen pixel a square block: no smoothing where it is scaled.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer != nullptr)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenWidth,
                                    screenHeight);
    if (texture == nullptr) {
        SDL_snprintf(reason, reasonSize, "%s", SDL_GetError());
        CloseTextureScreen();
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return true;
}

bool ShowsThroughTexture()
{
    return renderer != nullptr;
}

// Converts the screen's rows first to last into the texture; the renderer
// hands the graphics library those rows alone.
static void UploadRows(int first, int last)
{
    SDL_Rect rows = {0, first, screenWidth, last - first + 1};
    void *pixels;
    int pitch;
    if (SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0)
        return;
    for (int y = first; y <= last; ++y) {
        uint32_t *out =
            reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + static_cast<ptrdiff_t>(y - first) * pitch);
        for (int x = 0; x < screenWidth; ++x)
            out[x] = 0xFF000000u | paletteRgb[screenPixels[y][x]];
        memcpy(texturePixels[y], screenPixels[y], screenWidth);
    }
    SDL_UnlockTexture(texture);
}

void ShowScreenOnTexture(bool whole)
{
    int first = 0;
    int last = screenHeight - 1;
    if (textureFilled) {
        while (first <= last && memcmp(screenPixels[first], texturePixels[first], screenWidth) == 0)
            ++first;
        while (last >= first && memcmp(screenPixels[last], texturePixels[last], screenWidth) == 0)
            --last;
        if (first > last && !whole)
            return;
    }
    if (first <= last)
        UploadRows(first, last);
    textureFilled = true;
    // What a renderer presented is gone from the buffer it draws next: the
    // whole window is drawn each time, black and then the picture, placed
    // as on a window's own surface.
    int width, height;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
        return;
    PictureBox box = PlacePicture(width, height);
    SDL_Rect target = {box.left, box.top, screenWidth * box.scale, screenHeight * box.scale};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}
