// SPDX-License-Identifier: GPL-2.0-or-later
// The map view: linedefs, thing markers, the status panel and the centre mark.
#include "editor/editor.h"
#include "catalogue/catalogue.h"
#include "platform/platform.h"
#include "things/things.h"
#include "wad/wad.h"

#include <climits>
#include <cstdio>

Thing *selectedThing = nullptr;

// The map-to-screen transform, in int so that a point far from the centre
// never wraps around 16 bits; division truncates toward zero.
static inline int ScreenX(int mapX, int centreX, int scale)
{
    return (mapX - centreX) / scale + 320;
}

static inline int ScreenY(int mapY, int centreY, int scale)
{
    return (centreY - mapY) / scale + 240;
}

// The same transform with the division done as a multiplication, which is
// several times faster and gives the same results. With m = ceil(2^32 / d)
// = (2^32 + e) / d, 0 <= e < d, and t = q*d + r (0 <= r < d):
//     t*m / 2^32 = q + (r + t*e / 2^32) / d,
// whose whole part is q as long as t*e < 2^32, which holds for every scale d
// up to 32767 and every |t| up to 131075; a map coordinate minus the centre,
// with the markers' 5 units, stays within 65540. Truncation toward zero is
// floor(|n| / d) with the sign of n. A scale below 1 keeps the division.
struct MapTransform {
    int centreX, centreY, scale;
    uint64_t multiplier;   // 0: divide
};

static MapTransform MakeTransform(int centreX, int centreY, int scale)
{
    uint64_t multiplier =
        scale >= 1 ? ((uint64_t{1} << 32) + static_cast<uint64_t>(scale) - 1) / static_cast<uint64_t>(scale) : 0;
    return {centreX, centreY, scale, multiplier};
}

static inline int DivideByScale(int n, const MapTransform &t)
{
    if (t.multiplier == 0)
        return n / t.scale;
    int sign = n < 0 ? -1 : 0;
    auto magnitude = static_cast<uint64_t>(static_cast<unsigned>((n ^ sign) - sign));
    int quotient = static_cast<int>((magnitude * t.multiplier) >> 32);
    return (quotient ^ sign) - sign;
}

static inline int TransformX(int mapX, const MapTransform &t)
{
    return DivideByScale(mapX - t.centreX, t) + 320;
}

static inline int TransformY(int mapY, const MapTransform &t)
{
    return DivideByScale(t.centreY - mapY, t) + 240;
}

// The part of the map that can reach the screen: a point whose map x lies
// outside [lowX, highX] is left or right of the screen, one whose map y lies
// outside [lowY, highY] above or below it. The transform is monotonic, so a
// line with both ends beyond the same edge sets no pixel; testing that on map
// coordinates skips most of a large level without a division.
struct VisibleMapRange {
    int lowX, highX, lowY, highY;
};

static VisibleMapRange VisibleRange(int centreX, int centreY, int scale)
{
    // The editor's scales are 1 to 40; any other transform is not known to
    // be monotonic this way, and nothing is passed over.
    if (scale < 1)
        return {INT_MIN, INT_MAX, INT_MIN, INT_MAX};
    VisibleMapRange range;
    // Start a little beyond each edge and step to the exact value; the
    // truncating division makes every edge up to one scale wide.
    range.lowX = centreX - 321 * scale;
    while (ScreenX(range.lowX, centreX, scale) < 0)
        ++range.lowX;
    range.highX = centreX + 321 * scale;
    while (ScreenX(range.highX, centreX, scale) >= screenWidth)
        --range.highX;
    range.lowY = centreY - 241 * scale;
    while (ScreenY(range.lowY, centreY, scale) >= screenHeight)
        ++range.lowY;
    range.highY = centreY + 241 * scale;
    while (ScreenY(range.highY, centreY, scale) < 0)
        --range.highY;
    return range;
}

// True when the box from (x1, y1) to (x2, y2) lies wholly beyond one edge.
// Branch-free, since on a large level the answer is hard to predict.
static inline bool OffScreen(const VisibleMapRange &r, int x1, int y1, int x2, int y2)
{
    int minX = x1 < x2 ? x1 : x2;
    int maxX = x1 < x2 ? x2 : x1;
    int minY = y1 < y2 ? y1 : y2;
    int maxY = y1 < y2 ? y2 : y1;
    return (maxX < r.lowX) | (minX > r.highX) | (maxY < r.lowY) | (minY > r.highY);
}

// The status panel in cyan, over the map: the keys, the view centre and,
// when a thing is selected, what it is.
void DrawStatusPanel(int16_t centreX, int16_t centreY, const Thing *selected)
{
    char text[96];
    setcolor(3);
    if (selected != nullptr) {
        outtextxy(20, 390, "Del to delete thing");
    } else {
        snprintf(text, sizeof text, "Ins to insert %s facing %d", ThingTypeName(defaultType), defaultAngle);
        outtextxy(20, 390, text);
    }
    outtextxy(20, 400, "T to Change default thing type");
    outtextxy(20, 410, "A to Change default thing angle");
    outtextxy(20, 420, "Q to Quit without Saving");
    outtextxy(20, 430, "E to Exit with Saving");
    outtextxy(20, 440, "Cursor Keys to Move (space toggles speed)");
    outtextxy(20, 450, "+/- to Scale");
    snprintf(text, sizeof text, "X,Y: %d,%d", centreX, centreY);
    outtextxy(20, 460, text);
    if (selected != nullptr) {
        snprintf(text, sizeof text, "%s, facing %d, when x%x", ThingTypeName(selected->type), selected->angle,
                 static_cast<unsigned>(static_cast<uint16_t>(selected->when)));
        outtextxy(20, 470, text);
    }
}

void DrawMapView(int16_t centreX, int16_t centreY, int16_t scale)
{
    setcolor(15);
    cleardevice();

    const VisibleMapRange range = VisibleRange(centreX, centreY, scale);
    const MapTransform t = MakeTransform(centreX, centreY, scale);
    const LevelGeometry &g = levelGeometry;
    const auto vertexCount = static_cast<unsigned>(g.numVertices);
    for (int32_t i = 0; i < g.numLinedefs; ++i) {
        unsigned s = g.linedefStart[i];
        unsigned e = g.linedefEnd[i];
        // A linedef naming a vertex the level lacks cannot be drawn.
        if (s >= vertexCount || e >= vertexCount)
            continue;
        int x1 = g.vertexX[s], y1 = g.vertexY[s];
        int x2 = g.vertexX[e], y2 = g.vertexY[e];
        if (OffScreen(range, x1, y1, x2, y2))
            continue;
        line(TransformX(x1, t), TransformY(y1, t), TransformX(x2, t), TransformY(y2, t));
    }

    selectedThing = nullptr;
    for (Thing *thing = thingList.head; thing != nullptr; thing = thing->next) {
        int x = thing->x;
        int y = thing->y;
        if (centreX - 5 < x && x < centreX + 5 && centreY - 5 < y && y < centreY + 5)
            selectedThing = thing;
        // The marker's two strokes lie within this box.
        if (OffScreen(range, x - 5, y - 5, x + 5, y + 5))
            continue;
        setcolor(ThingMarkerColour(thing->type));
        int screenX = TransformX(x, t);
        int screenY = TransformY(y, t);
        line(TransformX(x - 5, t), screenY, TransformX(x + 5, t), screenY);
        line(screenX, TransformY(y - 5, t), screenX, TransformY(y + 5, t));
    }

    DrawStatusPanel(centreX, centreY, selectedThing);

    setcolor(14);
    line(303, 228, 335, 252);
    line(303, 252, 335, 228);
    FrameComplete();
}
