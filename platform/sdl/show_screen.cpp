// SPDX-License-Identifier: GPL-2.0-or-later
// Showing the screen in the SDL2 window: scaled, centred, and only the rows that changed.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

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
// ShowWholeWindow, cleared by ShowScreen.
static bool wholeWindowWanted = false;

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
void ShowScreen()
{
    if (sdlWindow == nullptr)
        return;
    if (ShowsThroughTexture()) {
        ShowScreenOnTexture(wholeWindowWanted);
        wholeWindowWanted = false;
        return;
    }
    SDL_Surface *surface = SDL_GetWindowSurface(sdlWindow);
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
        SDL_UpdateWindowSurface(sdlWindow);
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
        SDL_UpdateWindowSurface(sdlWindow);
    } else if (count > 0) {
        SDL_UpdateWindowSurfaceRects(sdlWindow, changed, count);
    }
}

void ShowWholeWindow()
{
    wholeWindowWanted = true;
    ShowScreen();
}

void FrameComplete() {}
