// SPDX-License-Identifier: GPL-2.0-or-later
// The plain drawing path the map view's frames are checked against: screen lines, a pixel-by-pixel rasteriser, the check.
#include "bench/bench.h"
#include "bench/frame_hashes.h"
#include "catalogue/catalogue.h"
#include "editor/editor.h"
#include "platform/platform.h"
#include "wad/wad.h"

#include <cstdio>
#include <cstring>

// The editor's map-to-screen transform, written out again on purpose: the
// reference must not share code with what it checks.
static int ReferenceScreenX(int mapX, int centreX, int scale)
{
    return (mapX - centreX) / scale + 320;
}

static int ReferenceScreenY(int mapY, int centreY, int scale)
{
    return (centreY - mapY) / scale + 240;
}

std::vector<ScreenSegment> MapSegments(const BenchLevel &level, int16_t centreX, int16_t centreY,
                                       int16_t scale)
{
    std::vector<ScreenSegment> segments;
    size_t vertices = level.vertexX.size();
    for (size_t i = 0; i < level.linedefStart.size(); ++i) {
        size_t s = level.linedefStart[i];
        size_t e = level.linedefEnd[i];
        if (s >= vertices || e >= vertices)
            continue;
        segments.push_back({ReferenceScreenX(level.vertexX[s], centreX, scale),
                            ReferenceScreenY(level.vertexY[s], centreY, scale),
                            ReferenceScreenX(level.vertexX[e], centreX, scale),
                            ReferenceScreenY(level.vertexY[e], centreY, scale), 15});
    }
    for (const Thing &thing : level.things) {
        auto colour = static_cast<uint8_t>(ThingMarkerColour(thing.type));
        int x = thing.x;
        int y = thing.y;
        segments.push_back({ReferenceScreenX(x - 5, centreX, scale), ReferenceScreenY(y, centreY, scale),
                            ReferenceScreenX(x + 5, centreX, scale), ReferenceScreenY(y, centreY, scale),
                            colour});
        segments.push_back({ReferenceScreenX(x, centreX, scale), ReferenceScreenY(y - 5, centreY, scale),
                            ReferenceScreenX(x, centreX, scale), ReferenceScreenY(y + 5, centreY, scale),
                            colour});
    }
    segments.push_back({303, 228, 335, 252, 14});
    segments.push_back({303, 252, 335, 228, 14});
    return segments;
}

// A line is the pixels (major step i, minor offset q(i)) for i from 0 to the
// major extent, q(i) = floor((2*i*minor + major) / (2*major)): i*minor/major
// rounded to nearest, halves towards the second end. Every step is worked
// out on its own; only steps whose major coordinate is off the screen are
// passed over, since they can set no pixel.
void ReferenceLine(uint8_t *pixels, const ScreenSegment &segment)
{
    int64_t dx = static_cast<int64_t>(segment.x2) - segment.x1;
    int64_t dy = static_cast<int64_t>(segment.y2) - segment.y1;
    int64_t adx = dx < 0 ? -dx : dx;
    int64_t ady = dy < 0 ? -dy : dy;
    bool alongX = adx >= ady;
    int64_t major = alongX ? adx : ady;
    int64_t minor = alongX ? ady : adx;
    int64_t majorStart = alongX ? segment.x1 : segment.y1;
    int64_t minorStart = alongX ? segment.y1 : segment.x1;
    int majorDirection = (alongX ? dx : dy) < 0 ? -1 : 1;
    int minorDirection = (alongX ? dy : dx) < 0 ? -1 : 1;
    int64_t majorLimit = alongX ? screenWidth : screenHeight;
    int64_t minorLimit = alongX ? screenHeight : screenWidth;
    for (int64_t i = 0; i <= major; ++i) {
        int64_t a = majorStart + majorDirection * i;
        if (a < 0 || a >= majorLimit) {
            // Jump to the first step that is back on the screen, if any.
            int64_t toScreen = majorDirection > 0 ? -a : a - (majorLimit - 1);
            if (toScreen <= 0)
                break;   // moving away from the screen
            i += toScreen - 1;
            continue;
        }
        int64_t q = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
        int64_t b = minorStart + minorDirection * q;
        if (b < 0 || b >= minorLimit)
            continue;
        int64_t x = alongX ? a : b;
        int64_t y = alongX ? b : a;
        pixels[y * screenWidth + x] = segment.colour;
    }
}

void DrawReferenceFrame(const BenchLevel &level, int16_t centreX, int16_t centreY, int16_t scale)
{
    std::vector<ScreenSegment> segments = MapSegments(level, centreX, centreY, scale);
    uint8_t *pixels = &screenPixels[0][0];
    memset(pixels, 0, sizeof screenPixels);
    // Every segment but the centre mark, which is drawn over the panel.
    for (size_t i = 0; i + 2 < segments.size(); ++i)
        ReferenceLine(pixels, segments[i]);

    // The panel is the map view's own (the editor tests check its pixels).
    const Thing *selected = nullptr;
    for (const Thing &thing : level.things)
        if (centreX - 5 < thing.x && thing.x < centreX + 5 && centreY - 5 < thing.y && thing.y < centreY + 5)
            selected = &thing;
    DrawStatusPanel(centreX, centreY, selected);
    ReferenceLine(pixels, segments[segments.size() - 2]);
    ReferenceLine(pixels, segments[segments.size() - 1]);
}

uint64_t FrameHash()
{
    uint64_t hash = 0xcbf29ce484222325ull;
    const uint8_t *pixels = &screenPixels[0][0];
    for (size_t i = 0; i < sizeof screenPixels; ++i) {
        hash ^= pixels[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string CheckMapView(const BenchLevel &level, int16_t centreX, int16_t centreY, int16_t scale,
                         uint64_t &hash)
{
    DrawMapView(centreX, centreY, scale);
    static uint8_t drawn[screenHeight][screenWidth];   // written and read here only
    memcpy(drawn, screenPixels, sizeof drawn);
    hash = FrameHash();
    DrawReferenceFrame(level, centreX, centreY, scale);
    int differing = 0;
    int firstX = 0, firstY = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (drawn[y][x] != screenPixels[y][x] && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0)
        return "";
    return "frame differs from the reference rasterisation in " + std::to_string(differing) +
           " pixels, the first at (" + std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
}

std::string CaseName(const char *operation, const BenchLevel &level, int16_t scale)
{
    return std::string(operation) + "/" + level.name + "/scale:" + std::to_string(scale);
}

const uint64_t *KnownFrameHash(const std::string &caseName)
{
    for (const KnownFrame &frame : knownFrames)
        if (caseName == frame.name)
            return &frame.hash;
    return nullptr;
}
