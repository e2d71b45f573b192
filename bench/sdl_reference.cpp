// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark's levels handed to SDL2's software renderer, the reference the drawing is timed against.
#include "bench/bench.h"

void SdlDrawSegments(const std::vector<ScreenSegment> &segments)
{
    SdlDrawSegments(segments.data(), segments.size());
}

void SdlDrawMapView(const BenchLevel &level, int16_t centreX, int16_t centreY, int16_t scale)
{
    ReferenceLevel reference = {level.vertexX.data(),      level.vertexY.data(),     level.vertexX.size(),
                                level.linedefStart.data(), level.linedefEnd.data(),  level.linedefStart.size(),
                                level.markers.data(),      level.markers.size()};
    SdlDrawMapView(reference, centreX, centreY, scale);
}
