// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2's own software renderer drawing the map view's lines on a 640x480 surface, for the benchmarks.
#include "bench/renderer_reference.h"
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

// The surface and its renderer; made once by OpenSdlReference, used by every
// reference benchmark.
static SDL_Surface *referenceSurface = nullptr;
static SDL_Renderer *referenceRenderer = nullptr;

void OpenSdlReference()
{
    if (referenceRenderer != nullptr)
        return;
    // 32-bit pixels, the usual choice and the faster one for SDL: on an
    // 8-bit palette surface like the program's screen the same drawing
    // takes it up to twice as long.
    referenceSurface = SDL_CreateRGBSurfaceWithFormat(0, screenWidth, screenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (referenceSurface == nullptr) {
        fprintf(stderr, "molv-bench: SDL surface: %s\n", SDL_GetError());
        exit(2);
    }
    referenceRenderer = SDL_CreateSoftwareRenderer(referenceSurface);
    if (referenceRenderer == nullptr) {
        fprintf(stderr, "molv-bench: SDL software renderer: %s\n", SDL_GetError());
        exit(2);
    }
}

static void SetColour(int index)
{
    uint32_t rgb = paletteRgb[index];
    SDL_SetRenderDrawColor(referenceRenderer, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                           static_cast<Uint8>(rgb), 255);
}

void SdlClear()
{
    SetColour(0);
    SDL_RenderClear(referenceRenderer);
    SDL_RenderFlush(referenceRenderer);
}

void SdlDrawSegments(const ScreenSegment *segments, size_t count)
{
    int colour = -1;
    for (size_t i = 0; i < count; ++i) {
        const ScreenSegment &s = segments[i];
        if (s.colour != colour) {
            colour = s.colour;
            SetColour(colour);
        }
        SDL_RenderDrawLine(referenceRenderer, s.x1, s.y1, s.x2, s.y2);
    }
    SDL_RenderFlush(referenceRenderer);
}

// The map view's transform, as a programmer using SDL would write it.
static int SdlScreenX(int mapX, int centreX, int scale)
{
    return (mapX - centreX) / scale + 320;
}

static int SdlScreenY(int mapY, int centreY, int scale)
{
    return (centreY - mapY) / scale + 240;
}

void SdlDrawMapView(const ReferenceLevel &level, int16_t centreX, int16_t centreY, int16_t scale)
{
    SetColour(0);
    SDL_RenderClear(referenceRenderer);
    SetColour(15);
    size_t vertices = level.vertexCount;
    for (size_t i = 0; i < level.linedefCount; ++i) {
        size_t s = level.linedefStart[i];
        size_t e = level.linedefEnd[i];
        if (s >= vertices || e >= vertices)
            continue;
        SDL_RenderDrawLine(referenceRenderer, SdlScreenX(level.vertexX[s], centreX, scale),
                           SdlScreenY(level.vertexY[s], centreY, scale), SdlScreenX(level.vertexX[e], centreX, scale),
                           SdlScreenY(level.vertexY[e], centreY, scale));
    }
    for (size_t i = 0; i < level.markerCount; ++i) {
        const ReferenceMarker &marker = level.markers[i];
        SetColour(marker.colour);
        int x = marker.x;
        int y = marker.y;
        SDL_RenderDrawLine(referenceRenderer, SdlScreenX(x - 5, centreX, scale), SdlScreenY(y, centreY, scale),
                           SdlScreenX(x + 5, centreX, scale), SdlScreenY(y, centreY, scale));
        SDL_RenderDrawLine(referenceRenderer, SdlScreenX(x, centreX, scale), SdlScreenY(y - 5, centreY, scale),
                           SdlScreenX(x, centreX, scale), SdlScreenY(y + 5, centreY, scale));
    }
    SetColour(14);
    SDL_RenderDrawLine(referenceRenderer, 303, 228, 335, 252);
    SDL_RenderDrawLine(referenceRenderer, 303, 252, 335, 228);
    SDL_RenderFlush(referenceRenderer);
}
