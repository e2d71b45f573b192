// SPDX-License-Identifier: GPL-2.0-or-later
// The map view: linedefs, thing markers, the status panel and the centre mark.
#include "editor/editor.h"
#include "catalogue/catalogue.h"
#include "platform/platform.h"
#include "things/things.h"
#include "wad/wad.h"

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

void DrawMapView(int16_t centreX, int16_t centreY, int16_t scale)
{
    setcolor(15);
    cleardevice();

    const LevelGeometry &g = levelGeometry;
    for (int32_t i = 0; i < g.numLinedefs; ++i) {
        unsigned s = g.linedefStart[i];
        unsigned e = g.linedefEnd[i];
        // A linedef naming a vertex the level lacks cannot be drawn.
        if (s >= static_cast<unsigned>(g.numVertices) || e >= static_cast<unsigned>(g.numVertices))
            continue;
        line(ScreenX(g.vertexX[s], centreX, scale), ScreenY(g.vertexY[s], centreY, scale),
             ScreenX(g.vertexX[e], centreX, scale), ScreenY(g.vertexY[e], centreY, scale));
    }

    selectedThing = nullptr;
    for (Thing *thing = thingList.head; thing != nullptr; thing = thing->next) {
        setcolor(ThingMarkerColour(thing->type));
        int x = thing->x;
        int y = thing->y;
        if (centreX - 5 < x && x < centreX + 5 && centreY - 5 < y && y < centreY + 5)
            selectedThing = thing;
        line(ScreenX(x - 5, centreX, scale), ScreenY(y, centreY, scale),
             ScreenX(x + 5, centreX, scale), ScreenY(y, centreY, scale));
        line(ScreenX(x, centreX, scale), ScreenY(y - 5, centreY, scale),
             ScreenX(x, centreX, scale), ScreenY(y + 5, centreY, scale));
    }

    char text[96];
    setcolor(3);
    if (selectedThing != nullptr) {
        outtextxy(20, 390, "Del to delete thing");
    } else {
        snprintf(text, sizeof text, "Ins to insert %s facing %d", ThingTypeName(defaultType),
                 defaultAngle);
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
    if (selectedThing != nullptr) {
        snprintf(text, sizeof text, "%s, facing %d, when x%x", ThingTypeName(selectedThing->type),
                 selectedThing->angle, static_cast<unsigned>(static_cast<uint16_t>(selectedThing->when)));
        outtextxy(20, 470, text);
    }

    setcolor(14);
    line(303, 228, 335, 252);
    line(303, 252, 335, 228);
    FrameComplete();
}
