// SPDX-License-Identifier: GPL-2.0-or-later
// The stroked font: loading and pre-scaling the Hershey glyphs, and outtextxy.
#include "platform/platform.h"
#include "platform/common/drawing_state.h"
#include "platform/common/stroke_font.h"

// The library is C and its header says nothing of C++ linkage.
extern "C" {
#include <hersheyfont.h>
}

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

const char *const defaultStrokeFontFile = "/usr/share/hershey-fonts/futural.jhf";

// One stroke of a glyph in pixels, from the top-left corner of its cell.
struct StrokeSegment {
    int8_t x1, y1, x2, y2;
};

// One pixel of a drawn glyph: its place in the cell and its offset in the
// screen buffer from the cell's corner.
struct StrokePixel {
    int8_t x, y;
    uint16_t offset;
};

struct StrokeGlyph {
    uint16_t firstSegment;
    uint16_t segmentCount;
    uint16_t firstPixel;
    uint16_t pixelCount;
    uint8_t advance;   // pixels from this letter's corner to the next one's
};

constexpr int maxStrokeSegments = 8192;
constexpr int maxStrokePixels = 16384;

// The pre-scaled font. Written by LoadStrokeFont (once per font file), read
// by every outtextxy. The strokes of each letter are drawn with line once, at
// load time, and what they set is kept as a list of pixels: a letter on every
// redraw then costs a store per pixel, and looks exactly as its lines would.
static StrokeGlyph strokeGlyphs[256];
static StrokeSegment strokeSegments[maxStrokeSegments];
static int strokeSegmentCount = 0;
static StrokePixel strokePixels[maxStrokePixels];
static int strokePixelCount = 0;
static bool strokeFontLoaded = false;

// The file the next LoadStrokeFont reads. Set by SetStrokeFontFile.
static char strokeFontFile[1024] = "";

void SetStrokeFontFile(const char *path)
{
    snprintf(strokeFontFile, sizeof strokeFontFile, "%s", path != nullptr ? path : "");
    strokeFontLoaded = false;
}

static const char *StrokeFontFile()
{
    return strokeFontFile[0] != '\0' ? strokeFontFile : defaultStrokeFontFile;
}

// numerator / denominator rounded to nearest, halves up; denominator > 0.
static int64_t RoundRatio(int64_t numerator, int64_t denominator)
{
    int64_t twice = 2 * numerator + denominator;
    int64_t twoDenominator = 2 * denominator;
    int64_t q = twice / twoDenominator;
    if (twice % twoDenominator != 0 && twice < 0)
        --q;
    return q;
}

// The vertical frame of the font in font units (y grows upwards): the top of
// the capitals and the bottom of the lower-case descenders. Text is placed by
// the top of its capitals, and this frame is what has to fit the rows.
struct FontFrame {
    int capTop;
    int bottom;
};

static void GlyphExtent(const hershey_glyph *glyph, int &minY, int &maxY)
{
    minY = INT_MAX;
    maxY = INT_MIN;
    for (const hershey_path *path = glyph->paths; path != nullptr; path = path->next)
        for (unsigned i = 0; i < path->nverts; ++i) {
            if (path->verts[i].y < minY)
                minY = path->verts[i].y;
            if (path->verts[i].y > maxY)
                maxY = path->verts[i].y;
        }
}

static bool MeasureFrame(hershey_font *font, FontFrame &frame)
{
    frame.capTop = INT_MIN;
    frame.bottom = INT_MAX;
    for (int c = 'A'; c <= 'Z'; ++c) {
        int minY, maxY;
        GlyphExtent(hershey_font_glyph(font, static_cast<unsigned char>(c)), minY, maxY);
        if (maxY != INT_MIN && maxY > frame.capTop)
            frame.capTop = maxY;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        int minY, maxY;
        GlyphExtent(hershey_font_glyph(font, static_cast<unsigned char>(c)), minY, maxY);
        if (minY != INT_MAX && minY < frame.bottom)
            frame.bottom = minY;
    }
    return frame.capTop != INT_MIN && frame.bottom != INT_MAX && frame.capTop > frame.bottom;
}

// The scale, pixels per font unit, as the ratio scaleNumerator /
// scaleDenominator: the frame spans 8.4 pixel rows, so that its bottom
// rounds onto row 8 and strokeTextHeight rows hold every letter. For the
// simplex Roman font (capitals 21 units, descenders 7) that is 0.3: capitals
// 6.3 pixels high (7 rows), a digit 6 pixels wide.
struct FontScale {
    int64_t numerator;
    int64_t denominator;
};

// Scaled point of a glyph. A glyph that reaches above the capitals or below
// the descenders (brackets, the slash, accents) is squeezed into the frame,
// so that every letter keeps to the rows of its line.
struct GlyphFit {
    int minY, maxY;       // the glyph's own extent
    int fitLow, fitHigh;  // where that extent goes
};

static void ScalePoint(const hershey_vertex &vertex, const FontFrame &frame, const GlyphFit &fit,
                       const FontScale &scale, int &px, int &py)
{
    px = static_cast<int>(RoundRatio(vertex.x * scale.numerator, scale.denominator));
    int64_t below;      // (capTop - y) * span
    int64_t span = 1;
    if (fit.fitLow == fit.minY && fit.fitHigh == fit.maxY) {
        below = frame.capTop - vertex.y;
    } else if (fit.maxY == fit.minY) {
        below = frame.capTop - fit.fitHigh;
    } else {
        span = fit.maxY - fit.minY;
        below = static_cast<int64_t>(frame.capTop - fit.fitLow) * span -
                static_cast<int64_t>(vertex.y - fit.minY) * (fit.fitHigh - fit.fitLow);
    }
    py = static_cast<int>(RoundRatio(below * scale.numerator, span * scale.denominator));
    if (px < 0)
        px = 0;
}

static bool AddSegment(int firstOfGlyph, int x1, int y1, int x2, int y2)
{
    for (int i = firstOfGlyph; i < strokeSegmentCount; ++i) {
        const StrokeSegment &s = strokeSegments[i];
        if ((s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2) ||
            (s.x1 == x2 && s.y1 == y2 && s.x2 == x1 && s.y2 == y1))
            return true;
    }
    if (strokeSegmentCount == maxStrokeSegments)
        return false;
    strokeSegments[strokeSegmentCount++] = {static_cast<int8_t>(x1), static_cast<int8_t>(y1),
                                            static_cast<int8_t>(x2), static_cast<int8_t>(y2)};
    return true;
}

// Why the last LoadStrokeFont failed; written by FailFont, handed out by
// LoadStrokeFont.
static char fontFailure[1200];

static bool FailFont(const char *path, const char *why)
{
    snprintf(fontFailure, sizeof fontFailure, "%s: %s", path, why);
    return false;
}

// Draws the glyph's strokes with line into the screen's top-left corner,
// which is put back afterwards, and keeps the pixels they set.
static bool RasterizeGlyph(StrokeGlyph &glyph)
{
    constexpr int cellWidth = 128;
    static uint8_t saved[strokeTextHeight][cellWidth];
    for (int y = 0; y < strokeTextHeight; ++y) {
        memcpy(saved[y], screenPixels[y], cellWidth);
        memset(screenPixels[y], 0, cellWidth);
    }
    uint8_t colour = drawColour;
    drawColour = 1;
    for (int i = 0; i < glyph.segmentCount; ++i) {
        const StrokeSegment &s = strokeSegments[glyph.firstSegment + i];
        line(s.x1, s.y1, s.x2, s.y2);
    }
    drawColour = colour;
    glyph.firstPixel = static_cast<uint16_t>(strokePixelCount);
    bool fits = true;
    for (int y = 0; y < strokeTextHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
            if (screenPixels[y][x] != 0) {
                if (strokePixelCount == maxStrokePixels) {
                    fits = false;
                    continue;
                }
                strokePixels[strokePixelCount++] = {static_cast<int8_t>(x), static_cast<int8_t>(y),
                                                    static_cast<uint16_t>(y * screenWidth + x)};
            }
    glyph.pixelCount = static_cast<uint16_t>(strokePixelCount - glyph.firstPixel);
    for (int y = 0; y < strokeTextHeight; ++y)
        memcpy(screenPixels[y], saved[y], cellWidth);
    return fits;
}

static bool ScaleGlyphs(hershey_font *font, const char *path)
{
    FontFrame frame;
    if (!MeasureFrame(font, frame))
        return FailFont(path, "holds no Latin letters");
    const FontScale scale = {10 * (strokeTextHeight - 1) + 4, 10 * static_cast<int64_t>(frame.capTop - frame.bottom)};
    strokeSegmentCount = 0;
    strokePixelCount = 0;
    for (int c = 0; c < 256; ++c) {
        const hershey_glyph *glyph = hershey_font_glyph(font, static_cast<unsigned char>(c));
        StrokeGlyph &out = strokeGlyphs[c];
        out.firstSegment = static_cast<uint16_t>(strokeSegmentCount);
        GlyphFit fit;
        GlyphExtent(glyph, fit.minY, fit.maxY);
        fit.fitLow = fit.minY < frame.bottom ? frame.bottom : fit.minY;
        fit.fitHigh = fit.maxY > frame.capTop ? frame.capTop : fit.maxY;
        int inkRight = -1;
        for (const hershey_path *stroke = glyph->paths; stroke != nullptr; stroke = stroke->next) {
            int lastX = 0, lastY = 0;
            int points = 0;
            for (unsigned i = 0; i < stroke->nverts; ++i) {
                int px, py;
                ScalePoint(stroke->verts[i], frame, fit, scale, px, py);
                if (px > 100)
                    return FailFont(path, "has a glyph too wide");
                if (px > inkRight)
                    inkRight = px;
                if (points > 0 && px == lastX && py == lastY)
                    continue;
                if (points > 0 && !AddSegment(out.firstSegment, lastX, lastY, px, py))
                    return FailFont(path, "has too many strokes");
                lastX = px;
                lastY = py;
                ++points;
            }
            // A stroke that shrank to one pixel (a full stop) still shows.
            if (points == 1 && !AddSegment(out.firstSegment, lastX, lastY, lastX, lastY))
                return FailFont(path, "has too many strokes");
        }
        out.segmentCount = static_cast<uint16_t>(strokeSegmentCount - out.firstSegment);
        int64_t advance = RoundRatio(glyph->width * scale.numerator, scale.denominator);
        if (advance <= inkRight)
            advance = inkRight + 1;
        if (advance > 120)
            return FailFont(path, "has a glyph too wide");
        out.advance = static_cast<uint8_t>(advance);
        if (!RasterizeGlyph(out))
            return FailFont(path, "has too many strokes");
    }
    return true;
}

const char *LoadStrokeFont()
{
    if (strokeFontLoaded)
        return nullptr;
    const char *path = StrokeFontFile();
    errno = 0;
    hershey_font *font = hershey_jhf_font_load(path);
    if (font == nullptr) {
        FailFont(path, errno != 0 ? strerror(errno) : "not a Hershey font file");
        return fontFailure;
    }
    bool scaled = ScaleGlyphs(font, path);
    hershey_font_free(font);
    strokeFontLoaded = scaled;
    return scaled ? nullptr : fontFailure;
}

int64_t TextWidth(const char *text)
{
    int64_t width = 0;
    if (!strokeFontLoaded || text == nullptr)
        return 0;
    for (const char *p = text; *p != '\0'; ++p)
        width += strokeGlyphs[static_cast<unsigned char>(*p)].advance;
    return width;
}

void outtextxy(int x, int y, const char *text)
{
    if (!strokeFontLoaded || text == nullptr || y >= screenHeight || y <= -strokeTextHeight)
        return;
    const uint8_t colour = drawColour;
    const bool rowsOnScreen = y >= 0 && y + strokeTextHeight <= screenHeight;
    int64_t pen = x;
    for (const char *p = text; *p != '\0' && pen < screenWidth; ++p) {
        const StrokeGlyph &glyph = strokeGlyphs[static_cast<unsigned char>(*p)];
        const StrokePixel *pixel = strokePixels + glyph.firstPixel;
        if (rowsOnScreen && pen >= 0 && pen + glyph.advance <= screenWidth) {
            uint8_t *corner = &screenPixels[0][0] + static_cast<int64_t>(y) * screenWidth + pen;
            for (int i = 0; i < glyph.pixelCount; ++i)
                corner[pixel[i].offset] = colour;
        } else if (pen + glyph.advance > 0) {
            // At an edge: only the pixels that fall on the screen.
            for (int i = 0; i < glyph.pixelCount; ++i) {
                int64_t px = pen + pixel[i].x;
                int64_t py = static_cast<int64_t>(y) + pixel[i].y;
                if (px >= 0 && px < screenWidth && py >= 0 && py < screenHeight)
                    screenPixels[py][px] = colour;
            }
        }
        pen += glyph.advance;
    }
}
