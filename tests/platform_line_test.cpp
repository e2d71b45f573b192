// SPDX-License-Identifier: GPL-2.0-or-later
// Line drawing: the clipped line sets exactly the on-screen pixels of the
// whole line, checked against references that know nothing of clipping.
#include "platform/platform.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Canvas = std::vector<uint8_t>;

void Set(Canvas &canvas, int64_t x, int64_t y)
{
    if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight)
        canvas[static_cast<size_t>(y * screenWidth + x)] = 1;
}

// The textbook Bresenham loop with its error term, walking every pixel of
// the line on or off the screen; a tie steps the minor axis.
Canvas WalkedLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    Canvas canvas(screenWidth * screenHeight, 0);
    int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
    int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
    int64_t sx = x2 >= x1 ? 1 : -1;
    int64_t sy = y2 >= y1 ? 1 : -1;
    bool xMajor = dx >= dy;
    int64_t major = xMajor ? dx : dy;
    int64_t minor = xMajor ? dy : dx;
    int64_t error = 2 * minor - major;
    int64_t x = x1, y = y1;
    for (int64_t i = 0; i <= major; ++i) {
        Set(canvas, x, y);
        if (error >= 0) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return canvas;
}

// For lines too long to walk: the pixel on each screen column (or row, for
// steep lines) straight from the rounding rule, in 128-bit arithmetic.
__int128 FloorDiv(__int128 a, __int128 b)
{
    __int128 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

Canvas ComputedLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    Canvas canvas(screenWidth * screenHeight, 0);
    int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
    int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
    int64_t sx = x2 >= x1 ? 1 : -1;
    int64_t sy = y2 >= y1 ? 1 : -1;
    if (dx == 0 && dy == 0) {
        Set(canvas, x1, y1);
        return canvas;
    }
    if (dx >= dy) {
        for (int64_t x = 0; x < screenWidth; ++x) {
            int64_t i = (x - x1) * sx;
            if (i < 0 || i > dx)
                continue;
            __int128 q = FloorDiv(static_cast<__int128>(2) * i * dy + dx, static_cast<__int128>(2) * dx);
            __int128 y = y1 + sy * q;
            if (y >= 0 && y < screenHeight)
                Set(canvas, x, static_cast<int64_t>(y));
        }
    } else {
        for (int64_t y = 0; y < screenHeight; ++y) {
            int64_t i = (y - y1) * sy;
            if (i < 0 || i > dy)
                continue;
            __int128 q = FloorDiv(static_cast<__int128>(2) * i * dx + dy, static_cast<__int128>(2) * dy);
            __int128 x = x1 + sx * q;
            if (x >= 0 && x < screenWidth)
                Set(canvas, static_cast<int64_t>(x), y);
        }
    }
    return canvas;
}

// The screen after drawing the one line in colour 1 on black.
Canvas Drawn(int x1, int y1, int x2, int y2)
{
    memset(screenPixels, 0, sizeof screenPixels);
    setcolor(1);
    line(x1, y1, x2, y2);
    return Canvas(&screenPixels[0][0], &screenPixels[0][0] + screenWidth * screenHeight);
}

int Count(const Canvas &canvas)
{
    int n = 0;
    for (uint8_t v : canvas)
        n += v;
    return n;
}

struct Segment {
    int x1, y1, x2, y2;
};

std::string Describe(const Segment &s)
{
    char text[64];
    snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", s.x1, s.y1, s.x2, s.y2);
    return text;
}

TEST(Line, RandomLinesAroundTheScreenMatchTheWalkedLine)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> xs(-1500, 2100);
    std::uniform_int_distribution<int> ys(-1500, 2000);
    std::uniform_int_distribution<int> near(-3, 3);
    for (int n = 0; n < 3000; ++n) {
        Segment s = {xs(random), ys(random), xs(random), ys(random)};
        // Every fourth line is made horizontal, vertical or diagonal, which
        // have loops of their own.
        switch (n % 16) {
        case 1: s.y2 = s.y1; break;
        case 5: s.x2 = s.x1; break;
        case 9: s.y2 = s.y1 + (s.x2 - s.x1); break;
        case 13: s.y2 = s.y1 - (s.x2 - s.x1) + near(random); break;
        default: break;
        }
        ASSERT_EQ(Drawn(s.x1, s.y1, s.x2, s.y2), WalkedLine(s.x1, s.y1, s.x2, s.y2)) << Describe(s);
    }
}

TEST(Line, ShortLinesOnTheScreenMatchTheWalkedLine)
{
    // Every direction and length up to 12 from a point on the screen, and
    // from a point just outside each edge.
    for (auto [x0, y0] : std::vector<std::pair<int, int>>{{100, 100}, {-3, 200}, {641, 7}, {300, -2}, {5, 482}})
        for (int dx = -12; dx <= 12; ++dx)
            for (int dy = -12; dy <= 12; ++dy) {
                Segment s = {x0, y0, x0 + dx, y0 + dy};
                ASSERT_EQ(Drawn(s.x1, s.y1, s.x2, s.y2), WalkedLine(s.x1, s.y1, s.x2, s.y2)) << Describe(s);
            }
}

TEST(Line, RoundingAgreesBetweenTheReferences)
{
    // The two references are two readings of one rule; lines short enough to
    // walk tie them together so that the computed one can judge long lines.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> coordinates(-5000, 5000);
    for (int n = 0; n < 300; ++n) {
        Segment s = {coordinates(random), coordinates(random), coordinates(random), coordinates(random)};
        ASSERT_EQ(ComputedLine(s.x1, s.y1, s.x2, s.y2), WalkedLine(s.x1, s.y1, s.x2, s.y2)) << Describe(s);
    }
}

TEST(Line, ExtremeLinesMatchTheComputedLine)
{
    const int lo = INT_MIN, hi = INT_MAX;
    std::vector<Segment> cases = {
        // Across the whole int range, through or past the screen.
        {lo, lo, hi, hi}, {hi, hi, lo, lo}, {lo, hi, hi, lo}, {lo, 240, hi, 240}, {320, lo, 320, hi},
        {lo, 0, hi, 479}, {lo, 479, hi, 0}, {hi, 100, lo, 101}, {-30000, -30000, 30000, 30000},
        {-30000, 240, 30000, 250}, {lo, lo, lo, hi}, {hi, lo, hi, hi}, {lo, lo, hi, lo},
        {lo, -1, hi, 1}, {lo, lo + 1, hi, hi - 1}, {0, lo, 639, hi}, {lo, 0, hi, 0}, {lo, 479, hi, 479},
        // Both ends far off on one side: nothing.
        {-100000, -5, -200000, 400}, {100000, 100, 900000, -300}, {5, 1000000, 600, 2000000},
        {lo, lo, lo + 100, lo + 50},
        // Grazing the corners, from inside and from outside.
        {-1, 1, 1, -1}, {-100, 100, 100, -100}, {638, -1, 640, 1}, {600, -40, 680, 40},
        {-1, 478, 1, 480}, {639 - 50, 479 + 50, 639 + 50, 479 - 50}, {lo, lo, 0, 0}, {639, 479, hi, hi},
        {-2, 1, 2, -1}, {-3, 1, 3, -1}, {637, -1, 641, 1},
        // Just inside and just outside the edges.
        {-1, -1000, -1, 1000}, {0, -1000, 0, 1000}, {639, -1000, 639, 1000}, {640, -1000, 640, 1000},
        {-1000, -1, 1000, -1}, {-1000, 0, 1000, 0}, {-1000, 479, 1000, 479}, {-1000, 480, 1000, 480},
        // Single points.
        {0, 0, 0, 0}, {639, 479, 639, 479}, {640, 0, 640, 0}, {-1, 5, -1, 5}, {lo, lo, lo, lo}, {hi, hi, hi, hi},
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any(lo, hi);
    std::uniform_int_distribution<int> onScreen(0, 639);
    for (int n = 0; n < 400; ++n) {
        cases.push_back({any(random), any(random), any(random), any(random)});
        // One end on the screen, the other anywhere.
        cases.push_back({onScreen(random), onScreen(random) % 480, any(random), any(random)});
    }
    for (const Segment &s : cases)
        ASSERT_EQ(Drawn(s.x1, s.y1, s.x2, s.y2), ComputedLine(s.x1, s.y1, s.x2, s.y2)) << Describe(s);
}

TEST(Line, EndPointsAndFarLinesSetTheExpectedPixels)
{
    // A few pictures whose pixels are known without any reference.
    EXPECT_EQ(Count(Drawn(INT_MIN, 240, INT_MAX, 240)), 640);
    EXPECT_EQ(Count(Drawn(320, INT_MIN, 320, INT_MAX)), 480);
    EXPECT_EQ(Count(Drawn(-100000, -100000, 100000, 100000)), 480);   // the diagonal from (0, 0)
    EXPECT_EQ(Count(Drawn(10, 20, 10, 20)), 1);
    EXPECT_EQ(Count(Drawn(-1, -1, -1, -1)), 0);
    EXPECT_EQ(Count(Drawn(-1, 1, 1, -1)), 1);   // touches the corner pixel only
    Canvas both = Drawn(303, 228, 335, 252);
    EXPECT_EQ(both[228 * 640 + 303], 1);
    EXPECT_EQ(both[252 * 640 + 335], 1);
    EXPECT_EQ(Count(both), 33);
}

TEST(Line, DrawsInTheCurrentColourAndLeavesTheRest)
{
    memset(screenPixels, 7, sizeof screenPixels);
    setcolor(14);
    line(0, 0, 639, 0);
    setcolor(30);   // wraps to 14
    line(0, 1, 0, 1);
    EXPECT_EQ(screenPixels[0][0], 14);
    EXPECT_EQ(screenPixels[0][639], 14);
    EXPECT_EQ(screenPixels[1][0], 14);
    EXPECT_EQ(screenPixels[1][1], 7);
    EXPECT_EQ(getcolor(), 14);
    setbkcolor(2);
    cleardevice();
    EXPECT_EQ(screenPixels[100][100], 2);
    EXPECT_EQ(getcolor(), 14);
    setbkcolor(0);
}

}  // namespace
