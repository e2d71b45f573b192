// SPDX-License-Identifier: GPL-2.0-or-later
// The plain answers of the thing checks' questions of place: every linedef, every nearby pair in x.
#include "bench/check_reference.h"
#include "things/things.h"
#include "grix/thing_check.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int16_t deathmatchStartType = 11;
constexpr int32_t largestRadius = 128;
constexpr uint16_t linedefImpassable = 1;

// The sector of a sidedef number, or -1 when it names no sidedef or its
// sidedef no sector.
int32_t SectorOfSide(uint16_t side)
{
    if (side >= levelMap.numSidedefs)
        return -1;
    uint16_t sector = levelMap.sidedefSector[side];
    return sector < levelMap.numSectors ? sector : -1;
}

// A point of the map turned by quarter turns anticlockwise; a turn keeps
// the sides of every linedef, so one ray east serves for four directions.
void Turn(int32_t &x, int32_t &y, int quarterTurns)
{
    for (int i = 0; i < quarterTurns; ++i) {
        int32_t turnedX = -y;
        y = x;
        x = turnedX;
    }
}

struct SolidThing {
    int32_t index;
    int32_t x, y, radius;
    uint16_t games;
};

} // namespace

// The sector on the facing side of the first linedef that a ray from the
// point crosses (east, after the map is turned), or -1 when that side has no
// sidedef or no linedef is crossed. The ray runs half a unit above the point,
// so it never passes through a vertex, all of which have whole coordinates.
int32_t ReferenceSectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns)
{
    Turn(pointX, pointY, quarterTurns);
    bool found = false;
    double nearestX = 0;
    int32_t sector = -1;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i) {
        if (!IsMapLinedef(i))
            continue;
        int32_t x1 = levelMap.vertexX[levelMap.linedefStart[i]];
        int32_t y1 = levelMap.vertexY[levelMap.linedefStart[i]];
        int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[i]];
        int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[i]];
        Turn(x1, y1, quarterTurns);
        Turn(x2, y2, quarterTurns);
        if ((y1 > pointY) == (y2 > pointY))
            continue;
        double crossX = x1 + (pointY + 0.5 - y1) * (x2 - x1) / (y2 - y1);
        if (crossX < pointX || (found && crossX >= nearestX))
            continue;
        found = true;
        nearestX = crossX;
        // The front sidedef lies to the right of the way from start to end:
        // a linedef that runs north shows the point, west of it, its back.
        sector = SectorOfSide(y2 > y1 ? levelMap.linedefBack[i] : levelMap.linedefFront[i]);
    }
    return sector;
}

// The first one-sided or impassable linedef that the square of the radius
// around the point crosses, or -1. Touching is not crossing, as in the
// engine's own test of a thing against a line.
int32_t ReferenceWallCrossed(int32_t x, int32_t y, int32_t radius)
{
    int32_t left = x - radius, right = x + radius, bottom = y - radius, top = y + radius;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i) {
        if (!IsMapLinedef(i))
            continue;
        bool oneSided = levelMap.linedefBack[i] >= levelMap.numSidedefs;
        if (!oneSided && (levelMap.linedefFlags[i] & linedefImpassable) == 0)
            continue;
        int32_t x1 = levelMap.vertexX[levelMap.linedefStart[i]];
        int32_t y1 = levelMap.vertexY[levelMap.linedefStart[i]];
        int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[i]];
        int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[i]];
        if (right <= std::min(x1, x2) || left >= std::max(x1, x2) || top <= std::min(y1, y2) ||
            bottom >= std::max(y1, y2))
            continue;
        // Within the linedef's box, the square crosses the line when its
        // corners lie on both sides of it.
        int64_t dx = x2 - x1, dy = y2 - y1;
        bool ahead = false, behind = false;
        const int32_t cornerX[4] = {left, left, right, right};
        const int32_t cornerY[4] = {bottom, top, bottom, top};
        for (int corner = 0; corner < 4; ++corner) {
            int64_t side = dx * (cornerY[corner] - y1) - dy * (cornerX[corner] - x1);
            ahead = ahead || side > 0;
            behind = behind || side < 0;
        }
        if (ahead && behind)
            return i;
    }
    return -1;
}

// For each thing, the first thing before it in the file whose square its own
// overlaps while both appear in one game (firstOverlap, -1 for none), and how
// many such things there are. Deathmatch starts are places to choose from,
// not things, so two of them never collide.
void ReferenceFindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps)
{
    std::vector<SolidThing> solid(static_cast<size_t>(count));
    int32_t solidCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        firstOverlap[i] = -1;
        overlaps[i] = 0;
        const Thing *thing = checkedThings[i];
        int32_t radius = SolidRadius(thing->type);
        uint16_t games = Appearances(thing);
        if (radius > 0 && games != 0)
            solid[solidCount++] = SolidThing{i, thing->x, thing->y, radius, games};
    }
    std::sort(solid.begin(), solid.begin() + solidCount,
              [](const SolidThing &a, const SolidThing &b) { return a.x < b.x; });
    for (int32_t i = 0; i < solidCount; ++i) {
        const SolidThing &a = solid[i];
        for (int32_t j = i + 1; j < solidCount && solid[j].x - a.x < a.radius + largestRadius; ++j) {
            const SolidThing &b = solid[j];
            int32_t reach = a.radius + b.radius;
            if (b.x - a.x >= reach || abs(b.y - a.y) >= reach || (a.games & b.games) == 0)
                continue;
            if (checkedThings[a.index]->type == deathmatchStartType &&
                checkedThings[b.index]->type == deathmatchStartType)
                continue;
            int32_t earlier = std::min(a.index, b.index), later = std::max(a.index, b.index);
            if (firstOverlap[later] < 0 || earlier < firstOverlap[later])
                firstOverlap[later] = earlier;
            ++overlaps[later];
        }
    }
}

