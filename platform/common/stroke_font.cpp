// SPDX-License-Identifier: GPL-2.0-or-later
// The stroked font, our own glyphs as line strokes on the pixel grid, and outtextxy.
#include "platform/platform.h"
#include "platform/common/drawing_state.h"
#include "platform/common/stroke_font.h"

#include <cstring>

// Each glyph is drawn in a cell five pixels wide and nine high, one pixel
// left blank on its right by the advance of six: capitals and digits fill
// rows 0 to 6, lower case rows 2 to 6, descenders reach rows 7 and 8. The
// strokes are written as points "xy" (column, row) joined by dots into a
// polyline; spaces start a new stroke, and a lone point is a dot.
//
// The shapes are those of the small screen fonts that read well at this size,
// chosen so that no two characters of the program's texts look alike: the
// small s is open on two sides where 8 and B are closed, B has a straight
// back, 5 a flat top; i has a dot apart from its stem, l a foot to the right,
// 1 a flag and a base, I a bar at both ends; O is flat at top and bottom, 0
// pointed, D straight on the left, o a small round; the comma has a tail
// below the full stop; A is pointed with a closed counter, 4 open at the top
// left. Plus and minus sit in the middle of the lower case. Strokes meet at shared
// end points and run horizontally, vertically or at 45 degrees wherever the
// shape allows, so that Bresenham's steps never fill a counter. The keys of
// the menus (1 to 9, A to G) all begin in the cell's first column, so that
// entries of one column start at one pixel.
struct GlyphStrokes {
    char character;
    const char *strokes;
};

static constexpr GlyphStrokes glyphStrokes[] = {
    {' ', ""},
    {'!', "20.24 25.26"},
    {'"', "10.11 30.31"},
    {'#', "10.16 30.36 02.42 04.44"},
    {'$', "41.11.02.13.33.44.35.05 20.26"},
    {'%', "00.10.11.01 35.45.46.36 41.05"},
    {'&', "46.12.11.20.31.13.04.05.16.26.44"},
    {'\'', "20.21"},
    {'(', "30.12.16.38"},
    {')', "10.32.36.18"},
    {'*', "21.25 02.44 04.42"},
    {'+', "22.26 04.44"},
    {',', "15.25 16.26.27.18"},
    {'-', "14.34"},
    {'.', "15.25 16.26"},
    {'/', "40.06"},
    {'0', "20.02.04.26.44.42.20"},
    {'1', "02.20.26 16.36"},
    {'2', "01.10.30.41.42.06.46"},
    {'3', "00.40.41.23.33.44.45.36.16.05"},
    {'4', "36.30.03.04.44"},
    {'5', "40.00.03 13.22.32.43.45.36.16.05"},
    {'6', "30.20.02.05.16.36.45.44.33.03"},
    {'7', "00.40.41.32.33.24.26"},
    {'8', "13.02.01.10.30.41.42.33.13.04.05.16.36.45.44.33"},
    {'9', "43.13.02.01.10.30.41.44.26.16"},
    {':', "12.22 13.23 15.25 16.26"},
    {';', "12.22 13.23 15.25 16.26.27.18"},
    {'<', "30.03.36"},
    {'=', "02.42 04.44"},
    {'>', "10.43.16"},
    {'?', "01.10.30.41.42.24 26"},
    {'@', "46.16.05.01.10.30.41.44.24.22.42"},
    {'A', "06.02.20.42.46 04.44"},
    {'B', "00.06 00.30.41.42.33.03 33.44.45.36.06"},
    {'C', "41.30.10.01.05.16.36.45"},
    {'D', "00.06 00.30.41.45.36.06"},
    {'E', "40.00.06.46 03.33"},
    {'F', "40.00.06 03.33"},
    {'G', "41.30.10.01.05.16.36.45.43.23"},
    {'H', "00.06 40.46 03.43"},
    {'I', "10.30 20.26 16.36"},
    {'J', "20.40 30.35.26.16.05"},
    {'K', "00.06 40.13.46 03.13"},
    {'L', "00.06.46"},
    {'M', "06.00.22.40.46 22.23"},
    {'N', "06.00 01.45 40.46"},
    {'O', "10.30.41.45.36.16.05.01.10"},
    {'P', "06.00.30.41.42.33.03"},
    {'Q', "10.30.41.45.36.16.05.01.10 24.46"},
    {'R', "06.00.30.41.42.33.03 13.46"},
    {'S', "41.30.10.01.02.13.33.44.45.36.16.05"},
    {'T', "00.40 20.26"},
    {'U', "00.05.16.36.45.40"},
    {'V', "00.04.26.44.40"},
    {'W', "00.05.16.25.23 25.36.45.40"},
    {'X', "00.46 40.06"},
    {'Y', "00.22.40 22.26"},
    {'Z', "00.40.41.05.06.46"},
    {'[', "30.10.17.37"},
    {'\\', "01.45"},
    {']', "10.30.37.17"},
    {'^', "02.20.42"},
    {'_', "08.48"},
    {'`', "10.21"},
    {'a', "12.32.43.46 44.14.05.16.46"},
    {'b', "00.06.36.45.43.32.12.03"},
    {'c', "42.12.03.05.16.46"},
    {'d', "40.46.16.05.03.12.32.43"},
    {'e', "04.44.43.32.12.03.05.16.46"},
    {'f', "16.11.20.30.41 02.32"},
    {'g', "42.12.03.05.16.46 42.47.38.18"},
    {'h', "00.06 03.12.32.43.46"},
    {'i', "20 12.22.26 16.36"},
    {'j', "30 22.32.37.28.18.07"},
    {'k', "00.06 32.14.36 04.14"},
    {'l', "10.20.26.36"},
    {'m', "06.02.12.23.26 23.32.43.46"},
    {'n', "06.02 03.12.32.43.46"},
    {'o', "12.32.43.45.36.16.05.03.12"},
    {'p', "08.02.32.43.45.36.06"},
    {'q', "48.42.12.03.05.16.46"},
    {'r', "06.02 03.12.32.43"},
    {'s', "42.12.03.14.34.45.36.06"},
    {'t', "10.15.26.36.45 02.32"},
    {'u', "02.05.16.36.45 42.46"},
    {'v', "02.03.14.15.26.35.34.43.42"},
    {'w', "02.05.16.25.24 25.36.45.42"},
    {'x', "02.46 42.06"},
    {'y', "02.05.16.46 42.47.38.18"},
    {'z', "02.42.06.46"},
    {'{', "30.21.22.13.24.26.37"},
    {'|', "20.27"},
    {'}', "10.21.22.33.24.26.17"},
    {'~', "03.12.23.32"},
};

constexpr int firstGlyph = ' ';
constexpr int lastGlyph = '~';
constexpr int cellWidth = 5;

// True when every printable character has exactly one glyph and every glyph
// is points within its cell, joined as described above.
static consteval bool GlyphsWellFormed()
{
    int seen[lastGlyph + 1] = {};
    for (const GlyphStrokes &glyph : glyphStrokes) {
        const auto c = static_cast<unsigned char>(glyph.character);
        if (c < firstGlyph || c > lastGlyph || seen[c]++ != 0)
            return false;
        const char *p = glyph.strokes;
        while (*p != '\0') {
            if (p[0] < '0' || p[0] >= '0' + cellWidth || p[1] < '0' || p[1] >= '0' + strokeTextHeight)
                return false;
            p += 2;
            if (*p == '.' || *p == ' ') {
                ++p;
                if (*p == '\0')
                    return false;
            } else if (*p != '\0') {
                return false;
            }
        }
    }
    return sizeof glyphStrokes / sizeof glyphStrokes[0] == lastGlyph - firstGlyph + 1;
}
static_assert(GlyphsWellFormed(), "a glyph is missing, doubled or malformed");

// One pixel of a drawn glyph: its place in the cell and its offset in the
// screen buffer from the cell's corner.
struct StrokePixel {
    int8_t x, y;
    uint16_t offset;
};

struct StrokeGlyph {
    uint16_t firstPixel;
    uint16_t pixelCount;
};

constexpr int maxStrokePixels = (lastGlyph - firstGlyph + 1) * cellWidth * strokeTextHeight;

// The drawn font. Written by PrepareStrokeFont (once), read by every
// outtextxy. The strokes of each glyph are drawn with line once, and what
// they set is kept as a list of pixels: a letter on every redraw then costs
// a store per pixel, and looks exactly as its lines would.
static StrokeGlyph strokeGlyphs[256];
static StrokePixel strokePixels[maxStrokePixels];
static int strokePixelCount = 0;
static bool strokeFontPrepared = false;

// Draws the glyph's strokes with line into the screen's top-left corner,
// which is put back afterwards, and keeps the pixels they set.
static void DrawGlyph(const GlyphStrokes &source)
{
    static uint8_t saved[strokeTextHeight][cellWidth];
    for (int y = 0; y < strokeTextHeight; ++y) {
        memcpy(saved[y], screenPixels[y], cellWidth);
        memset(screenPixels[y], 0, cellWidth);
    }
    const uint8_t colour = drawColour;
    drawColour = 1;
    for (const char *p = source.strokes; *p != '\0';) {
        int x = p[0] - '0', y = p[1] - '0';
        p += 2;
        if (*p != '.')
            line(x, y, x, y);   // a dot
        while (*p == '.') {
            int nextX = p[1] - '0', nextY = p[2] - '0';
            line(x, y, nextX, nextY);
            x = nextX;
            y = nextY;
            p += 3;
        }
        if (*p == ' ')
            ++p;
    }
    drawColour = colour;
    StrokeGlyph &glyph = strokeGlyphs[static_cast<unsigned char>(source.character)];
    glyph.firstPixel = static_cast<uint16_t>(strokePixelCount);
    for (int y = 0; y < strokeTextHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
            if (screenPixels[y][x] != 0)
                strokePixels[strokePixelCount++] = {static_cast<int8_t>(x), static_cast<int8_t>(y),
                                                    static_cast<uint16_t>(y * screenWidth + x)};
    glyph.pixelCount = static_cast<uint16_t>(strokePixelCount - glyph.firstPixel);
    for (int y = 0; y < strokeTextHeight; ++y)
        memcpy(screenPixels[y], saved[y], cellWidth);
}

void PrepareStrokeFont()
{
    if (strokeFontPrepared)
        return;
    strokePixelCount = 0;
    for (const GlyphStrokes &glyph : glyphStrokes)
        DrawGlyph(glyph);
    strokeFontPrepared = true;
}

int64_t TextWidth(const char *text)
{
    return text != nullptr ? strokeAdvance * static_cast<int64_t>(strlen(text)) : 0;
}

void outtextxy(int x, int y, const char *text)
{
    if (!strokeFontPrepared || text == nullptr || y >= screenHeight || y <= -strokeTextHeight)
        return;
    const uint8_t colour = drawColour;
    const bool rowsOnScreen = y >= 0 && y + strokeTextHeight <= screenHeight;
    int64_t pen = x;
    for (const char *p = text; *p != '\0' && pen < screenWidth; ++p, pen += strokeAdvance) {
        const StrokeGlyph &glyph = strokeGlyphs[static_cast<unsigned char>(*p)];
        const StrokePixel *pixel = strokePixels + glyph.firstPixel;
        if (rowsOnScreen && pen >= 0 && pen + strokeAdvance <= screenWidth) {
            uint8_t *corner = &screenPixels[0][0] + static_cast<int64_t>(y) * screenWidth + pen;
            for (int i = 0; i < glyph.pixelCount; ++i)
                corner[pixel[i].offset] = colour;
        } else if (pen + strokeAdvance > 0) {
            // At an edge: only the pixels that fall on the screen.
            for (int i = 0; i < glyph.pixelCount; ++i) {
                int64_t px = pen + pixel[i].x;
                int64_t py = static_cast<int64_t>(y) + pixel[i].y;
                if (px >= 0 && px < screenWidth && py >= 0 && py < screenHeight)
                    screenPixels[py][px] = colour;
            }
        }
    }
}
