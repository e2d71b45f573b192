// SPDX-License-Identifier: GPL-2.0-or-later
// Bresenham lines on the screen buffer, clipped at the screen edges.
#include "platform/platform.h"
#include "platform/common/drawing_state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A line is defined pixel by pixel so that clipping can start anywhere on it:
// along the major axis (the one with the larger extent) step i, from 0 at the
// first end point to `major` at the second, sits at minor-axis offset
//     q(i) = floor((2*i*minor + major) / (2*major)),
// that is i*minor/major rounded to the nearest whole number, halves rounded
// towards the second end point. Both end points are on the line. Clipping
// works out from this formula the first and last step that fall on the
// screen, so a line costs what its visible part costs however far its ends
// lie, and the pixels it sets are exactly those of the unclipped line that
// are on the screen.

// Division rounding down and up, for a positive divisor.
template <typename Wide> static Wide FloorDiv(Wide a, Wide b)
{
    Wide q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

template <typename Wide> static Wide CeilDiv(Wide a, Wide b)
{
    return -FloorDiv<Wide>(-a, b);
}

// The steps i of 0..length whose coordinate start + direction*i lies in
// [0, limit). Empty when first > last.
static void VisibleSteps(int64_t start, int direction, int64_t length, int limit, int64_t &first, int64_t &last)
{
    if (direction > 0) {
        first = -start;
        last = limit - 1 - start;
    } else {
        first = start - (limit - 1);
        last = start;
    }
    if (first < 0)
        first = 0;
    if (last > length)
        last = length;
}

// Where the visible part of a line starts and how long it is.
struct LineSpan {
    int64_t firstStep;    // step index of the first visible pixel
    int64_t count;        // visible pixels; 0 when none
    int64_t minorStart;   // q(firstStep)
    int64_t remainder;    // (2*firstStep*minor + major) mod 2*major
};

// Wide is int64_t when the coordinates are small enough for every product of
// the set-up to fit, __int128 otherwise.
template <typename Wide>
static LineSpan ClipLine(int64_t majorStart, int majorDirection, int majorLimit, int64_t minorStart, int minorDirection,
                         int minorLimit, int64_t major, int64_t minor)
{
    LineSpan span = {0, 0, 0, 0};
    int64_t first, last;
    VisibleSteps(majorStart, majorDirection, major, majorLimit, first, last);
    if (first > last)
        return span;
    int64_t qFirst, qLast;
    VisibleSteps(minorStart, minorDirection, minor, minorLimit, qFirst, qLast);
    if (qFirst > qLast)
        return span;
    if (minor > 0) {
        // The steps whose q lies in [qFirst, qLast].
        Wide twoMajor = static_cast<Wide>(2) * major;
        Wide twoMinor = static_cast<Wide>(2) * minor;
        Wide from = CeilDiv<Wide>(twoMajor * qFirst - major, twoMinor);
        Wide to = CeilDiv<Wide>(twoMajor * (static_cast<Wide>(qLast) + 1) - major, twoMinor) - 1;
        if (from > first)
            first = static_cast<int64_t>(from);
        if (to < last)
            last = static_cast<int64_t>(to);
        if (first > last)
            return span;
    }
    Wide numerator = static_cast<Wide>(2) * first * minor + major;
    Wide twoMajor = static_cast<Wide>(2) * major;
    Wide q = FloorDiv<Wide>(numerator, twoMajor);
    span.firstStep = first;
    span.count = last - first + 1;
    span.minorStart = static_cast<int64_t>(q);
    span.remainder = static_cast<int64_t>(numerator - q * twoMajor);
    return span;
}

// Sets the visible pixels of a line given along its major axis. Strides turn
// axis coordinates into offsets in the screen buffer.
static void DrawAlongMajor(int64_t majorStart, int majorDirection, int majorLimit, ptrdiff_t majorStride,
                           int64_t minorStart, int minorDirection, int minorLimit, ptrdiff_t minorStride, int64_t major,
                           int64_t minor)
{
    constexpr int64_t smallCoordinate = int64_t{1} << 29;
    auto small = [&](int64_t v) { return v > -smallCoordinate && v < smallCoordinate; };
    if (major == 0) {
        // A single point.
        if (majorStart >= 0 && majorStart < majorLimit && minorStart >= 0 && minorStart < minorLimit)
            (&screenPixels[0][0])[majorStart * majorStride + minorStart * minorStride] = drawColour;
        return;
    }
    LineSpan span;
    int64_t majorEnd = majorStart + majorDirection * major;
    int64_t minorEnd = minorStart + minorDirection * minor;
    if (majorStart >= 0 && majorStart < majorLimit && majorEnd >= 0 && majorEnd < majorLimit && minorStart >= 0 &&
        minorStart < minorLimit && minorEnd >= 0 && minorEnd < minorLimit) {
        // Both ends on the screen, so all of it is: the common case of the
        // map view needs no divisions.
        span = {0, major + 1, 0, major};
    } else if (small(majorStart) && small(majorEnd) && small(minorStart) && small(minorEnd)) {
        span = ClipLine<int64_t>(majorStart, majorDirection, majorLimit, minorStart, minorDirection, minorLimit, major,
                                 minor);
    } else {
        span = ClipLine<__int128>(majorStart, majorDirection, majorLimit, minorStart, minorDirection, minorLimit, major,
                                  minor);
    }
    if (span.count <= 0)
        return;

    uint8_t *pixels = &screenPixels[0][0];
    const uint8_t colour = drawColour;
    int64_t a = majorStart + majorDirection * span.firstStep;
    int64_t b = minorStart + minorDirection * span.minorStart;
    ptrdiff_t offset = static_cast<ptrdiff_t>(a) * majorStride + static_cast<ptrdiff_t>(b) * minorStride;
    const ptrdiff_t majorStep = majorDirection * majorStride;
    const ptrdiff_t minorStep = minorDirection * minorStride;
    ptrdiff_t remaining = static_cast<ptrdiff_t>(span.count) - 1;

    if (minor == 0) {
        if (majorStride == 1) {
            ptrdiff_t left = majorDirection > 0 ? offset : offset - remaining;
            memset(pixels + left, colour, static_cast<size_t>(remaining) + 1);
            return;
        }
        for (;; offset += majorStep) {
            pixels[offset] = colour;
            if (remaining-- == 0)
                return;
        }
    }
    if (minor == major) {
        const ptrdiff_t diagonalStep = majorStep + minorStep;
        for (;; offset += diagonalStep) {
            pixels[offset] = colour;
            if (remaining-- == 0)
                return;
        }
    }
    const int64_t twoMinor = 2 * minor;
    const int64_t twoMajor = 2 * major;
    int64_t remainder = span.remainder;
    for (;;) {
        pixels[offset] = colour;
        if (remaining-- == 0)
            return;
        offset += majorStep;
        remainder += twoMinor;
        if (remainder >= twoMajor) {
            remainder -= twoMajor;
            offset += minorStep;
        }
    }
}

void line(int x1, int y1, int x2, int y2)
{
    int64_t dx = static_cast<int64_t>(x2) - x1;
    int64_t dy = static_cast<int64_t>(y2) - y1;
    int sx = dx < 0 ? -1 : 1;
    int sy = dy < 0 ? -1 : 1;
    int64_t adx = dx < 0 ? -dx : dx;
    int64_t ady = dy < 0 ? -dy : dy;
    if (adx >= ady)
        DrawAlongMajor(x1, sx, screenWidth, 1, y1, sy, screenHeight, screenWidth, adx, ady);
    else
        DrawAlongMajor(y1, sy, screenHeight, screenWidth, x1, sx, screenWidth, 1, ady, adx);
}
