// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2's own software renderer drawing the map view's lines: the reference the benchmarks time the program's drawing against.
//
// It is what a programmer would reach for instead of the program's own
// rasteriser, so the benchmark measures it in the same binary and the same
// run. Only the benchmark links it, which is why it lives among the benchmarks
// and not in platform/ (besides platform/, only bench/ may talk to SDL). It
// takes the level as plain arrays, as the map view's reference drawing does.
#ifndef MOLV_BENCH_RENDERER_REFERENCE_H
#define MOLV_BENCH_RENDERER_REFERENCE_H

#include <cstddef>
#include <cstdint>

// One line in screen coordinates with its palette index.
struct ScreenSegment {
    int x1, y1, x2, y2;
    uint8_t colour;
};

// A thing as the reference draws it: its map position and marker colour.
struct ReferenceMarker {
    int16_t x, y;
    uint8_t colour;
};

// A level as the reference draws it: vertexes, linedefs and thing markers.
struct ReferenceLevel {
    const int16_t *vertexX;
    const int16_t *vertexY;
    size_t vertexCount;
    const uint16_t *linedefStart;
    const uint16_t *linedefEnd;
    size_t linedefCount;
    const ReferenceMarker *markers;
    size_t markerCount;
};

// Makes the 640x480 surface and its software renderer, once; ends the
// process with a message when SDL cannot.
void OpenSdlReference();
void SdlClear();
void SdlDrawSegments(const ScreenSegment *segments, size_t count);
// Clears and draws the level at the view as DrawMapView does (without the
// panel text), every line through SDL_RenderDrawLine.
void SdlDrawMapView(const ReferenceLevel &level, int16_t centreX, int16_t centreY, int16_t scale);

#endif
