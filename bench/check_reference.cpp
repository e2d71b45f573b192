// SPDX-License-Identifier: GPL-2.0-or-later
// The plain answers of the thing checks' questions of place: every linedef, every nearby pair in x.
#include "bench/check_reference.h"
#include "grix/map_grid.h"
#include "grix/place_checks.h"
#include "wad/level_map.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t largestRadius = 128;

} // namespace

// Every linedef is asked in turn; of two crossings at one place the one
// listed first wins, as with the grid.
int32_t ReferenceSectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns)
{
    TurnPoint(pointX, pointY, quarterTurns);
    bool found = false;
    double nearestX = 0;
    int32_t sector = -1;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i) {
        double crossX;
        bool meetsBack;
        if (!IsMapLinedef(i) || !RayCrosses(i, pointX, pointY, quarterTurns, crossX, meetsBack))
            continue;
        if (found && crossX >= nearestX)
            continue;
        found = true;
        nearestX = crossX;
        sector = SectorOfSide(meetsBack ? levelMap.linedefBack[i] : levelMap.linedefFront[i]);
    }
    return sector;
}

int32_t ReferenceWallCrossed(int32_t x, int32_t y, int32_t radius)
{
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i)
        if (IsMapLinedef(i) && IsWallLinedef(i) && SquareCrosses(i, x - radius, x + radius, y - radius, y + radius))
            return i;
    return -1;
}

// For each thing, the first thing before it in the file whose square its own
// overlaps while both appear in one game (firstOverlap, -1 for none), and how
// many such things there are.
void ReferenceFindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps)
{
    std::vector<SolidThing> solid(static_cast<size_t>(count));
    int32_t solidCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        firstOverlap[i] = -1;
        overlaps[i] = 0;
        if (FindSolidThing(i, solid[solidCount]))
            ++solidCount;
    }
    std::sort(solid.begin(), solid.begin() + solidCount,
              [](const SolidThing &a, const SolidThing &b) { return a.x < b.x; });
    for (int32_t i = 0; i < solidCount; ++i) {
        const SolidThing &a = solid[i];
        for (int32_t j = i + 1; j < solidCount && solid[j].x - a.x < a.radius + largestRadius; ++j) {
            const SolidThing &b = solid[j];
            if (!SolidThingsCollide(a, b))
                continue;
            int32_t earlier = std::min(a.index, b.index), later = std::max(a.index, b.index);
            if (firstOverlap[later] < 0 || earlier < firstOverlap[later])
                firstOverlap[later] = earlier;
            ++overlaps[later];
        }
    }
}
