// SPDX-License-Identifier: GPL-2.0-or-later
// The thing checks' questions of place, answered through the line grids and
// a grid of the solid things.
#include "grix/place_checks.h"
#include "base/errors.h"
#include "grix/engine_things.h"
#include "grix/map_grid.h"
#include "grix/thing_check.h"
#include "things/things.h"
#include "wad/level_map.h"

#include <algorithm>
#include <cstdlib>

int32_t SectorOfSide(uint16_t side)
{
    if (side >= levelMap.numSidedefs)
        return -1;
    uint16_t sector = levelMap.sidedefSector[side];
    return sector < levelMap.numSectors ? sector : -1;
}

void TurnPoint(int32_t &x, int32_t &y, int quarterTurns)
{
    for (int i = 0; i < quarterTurns; ++i) {
        int32_t turnedX = -y;
        y = x;
        x = turnedX;
    }
}

bool RayCrosses(int32_t linedef, int32_t pointX, int32_t pointY, int quarterTurns, double &crossX, bool &meetsBack)
{
    int32_t x1 = levelMap.vertexX[levelMap.linedefStart[linedef]];
    int32_t y1 = levelMap.vertexY[levelMap.linedefStart[linedef]];
    int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[linedef]];
    int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[linedef]];
    TurnPoint(x1, y1, quarterTurns);
    TurnPoint(x2, y2, quarterTurns);
    if ((y1 > pointY) == (y2 > pointY))
        return false;
    crossX = x1 + (pointY + 0.5 - y1) * (x2 - x1) / (y2 - y1);
    // The front sidedef lies to the right of the way from start to end:
    // a linedef that runs north shows the point, west of it, its back.
    meetsBack = y2 > y1;
    return crossX >= pointX;
}

// The ray walks the cells of its row (east and west) or column (north and
// south) of mapLineGrid away from the point, from one cell behind it. A
// linedef met first in a later cell crosses the ray at or beyond that
// cell's near edge, so once the nearest crossing so far lies before the
// edge of the cells walked, no later cell can hold a nearer one. Of two
// crossings at one place the linedef listed first wins.
int32_t SectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns)
{
    const CellGrid &grid = mapLineGrid;
    int32_t lane, cell, step, cells;
    bool alongRow = quarterTurns % 2 == 0;
    switch (quarterTurns) {
    case 0:   // east, half a unit north of the point
        lane = GridRow(grid, pointY);
        cell = GridColumn(grid, pointX) - 1;
        step = 1;
        break;
    case 1:   // south, half a unit east
        lane = GridColumn(grid, pointX);
        cell = GridRow(grid, pointY) + 1;
        step = -1;
        break;
    case 2:   // west, half a unit south
        lane = GridRow(grid, pointY - 1);
        cell = GridColumn(grid, pointX) + 1;
        step = -1;
        break;
    default:   // north, half a unit west
        lane = GridColumn(grid, pointX - 1);
        cell = GridRow(grid, pointY) - 1;
        step = 1;
        break;
    }
    cells = alongRow ? grid.columns : grid.rows;
    if (lane < 0 || lane >= (alongRow ? grid.rows : grid.columns))
        return -1;
    cell = std::clamp(cell, 0, cells - 1);
    TurnPoint(pointX, pointY, quarterTurns);
    bool found = false, nearestMeetsBack = false;
    double nearestX = 0;
    int32_t nearest = -1;
    for (; cell >= 0 && cell < cells; cell += step) {
        int32_t index = alongRow ? lane * grid.columns + cell : cell * grid.columns + lane;
        for (int32_t at = grid.cellStart[index]; at < grid.cellStart[index + 1]; ++at) {
            int32_t linedef = grid.items[at];
            double crossX;
            bool meetsBack;
            if (!RayCrosses(linedef, pointX, pointY, quarterTurns, crossX, meetsBack))
                continue;
            if (found && (crossX > nearestX || (crossX == nearestX && linedef > nearest)))
                continue;
            found = true;
            nearestX = crossX;
            nearest = linedef;
            nearestMeetsBack = meetsBack;
        }
        // The edge of the cells walked, in the turned map's east.
        int64_t edge = quarterTurns == 0   ? grid.originX + int64_t{cell + 1} * grid.cellSize
                       : quarterTurns == 1 ? -(grid.originY + int64_t{cell} * grid.cellSize)
                       : quarterTurns == 2 ? -(grid.originX + int64_t{cell} * grid.cellSize)
                                           : grid.originY + int64_t{cell + 1} * grid.cellSize;
        if (found && nearestX < static_cast<double>(edge))
            break;
    }
    if (!found)
        return -1;
    return SectorOfSide(nearestMeetsBack ? levelMap.linedefBack[nearest] : levelMap.linedefFront[nearest]);
}

bool SquareCrosses(int32_t linedef, int32_t left, int32_t right, int32_t bottom, int32_t top)
{
    int32_t x1 = levelMap.vertexX[levelMap.linedefStart[linedef]];
    int32_t y1 = levelMap.vertexY[levelMap.linedefStart[linedef]];
    int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[linedef]];
    int32_t y2 = levelMap.vertexY[levelMap.linedefEnd[linedef]];
    if (right <= std::min(x1, x2) || left >= std::max(x1, x2) || top <= std::min(y1, y2) || bottom >= std::max(y1, y2))
        return false;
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
    return ahead && behind;
}

// A linedef the square crosses touches the closed square: where the line
// meets the square beyond the linedef's ends, the square holds an end too.
// So only the cells of wallLineGrid under the square matter; in each, the
// linedefs come in order, and the first crossed one is the cell's answer.
int32_t WallCrossed(int32_t x, int32_t y, int32_t radius)
{
    const CellGrid &grid = wallLineGrid;
    int32_t left = x - radius, right = x + radius, bottom = y - radius, top = y + radius;
    int32_t firstColumn = std::max(GridColumn(grid, left), 0);
    int32_t lastColumn = std::min(GridColumn(grid, right), grid.columns - 1);
    int32_t firstRow = std::max(GridRow(grid, bottom), 0);
    int32_t lastRow = std::min(GridRow(grid, top), grid.rows - 1);
    int32_t first = -1;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            int32_t index = row * grid.columns + column;
            for (int32_t at = grid.cellStart[index]; at < grid.cellStart[index + 1]; ++at) {
                int32_t linedef = grid.items[at];
                if (first >= 0 && linedef >= first)
                    break;
                if (SquareCrosses(linedef, left, right, bottom, top)) {
                    first = linedef;
                    break;
                }
            }
        }
    }
    return first;
}

bool SolidThingsCollide(const SolidThing &a, const SolidThing &b)
{
    int32_t reach = a.radius + b.radius;
    if (abs(b.x - a.x) >= reach || abs(b.y - a.y) >= reach || (a.games & b.games) == 0)
        return false;
    return checkedThings[a.index]->type != deathmatchStartType || checkedThings[b.index]->type != deathmatchStartType;
}

bool FindSolidThing(int32_t index, SolidThing &solid)
{
    const Thing *thing = checkedThings[index];
    solid = SolidThing{index, thing->x, thing->y, SolidRadius(thing->type), Appearances(thing)};
    return solid.radius > 0 && solid.games != 0;
}

// The solid things go into a grid of cells by their centres; each looks only
// at the earlier ones in the cells within its radius and the largest radius
// of them all.
void FindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps)
{
    SolidThing *solid = static_cast<SolidThing *>(MustAlloc(sizeof(SolidThing) * static_cast<size_t>(count + 1)));
    int32_t solidCount = 0, largest = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < count; ++i) {
        firstOverlap[i] = -1;
        overlaps[i] = 0;
        SolidThing &found = solid[solidCount];
        if (!FindSolidThing(i, found))
            continue;
        if (solidCount == 0) {
            minX = maxX = found.x;
            minY = maxY = found.y;
        }
        minX = std::min(minX, found.x);
        maxX = std::max(maxX, found.x);
        minY = std::min(minY, found.y);
        maxY = std::max(maxY, found.y);
        largest = std::max(largest, found.radius);
        ++solidCount;
    }
    CellGrid grid;
    FrameGrid(grid, minX, minY, maxX, maxY, 2 * int64_t{solidCount} + 1024, 0, 0);
    for (int32_t k = 0; k < solidCount; ++k)
        AddToCell(grid, GridColumn(grid, solid[k].x), GridRow(grid, solid[k].y), k);
    StartFilling(grid);
    for (int32_t k = 0; k < solidCount; ++k)
        AddToCell(grid, GridColumn(grid, solid[k].x), GridRow(grid, solid[k].y), k);

    for (int32_t k = 0; k < solidCount; ++k) {
        const SolidThing &a = solid[k];
        int32_t near = a.radius + largest;
        int32_t firstColumn = std::max(GridColumn(grid, a.x - near), 0);
        int32_t lastColumn = std::min(GridColumn(grid, a.x + near), grid.columns - 1);
        int32_t firstRow = std::max(GridRow(grid, a.y - near), 0);
        int32_t lastRow = std::min(GridRow(grid, a.y + near), grid.rows - 1);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            for (int32_t column = firstColumn; column <= lastColumn; ++column) {
                int32_t index = row * grid.columns + column;
                for (int32_t at = grid.cellStart[index]; at < grid.cellStart[index + 1]; ++at) {
                    if (grid.items[at] >= k)
                        break;
                    const SolidThing &b = solid[grid.items[at]];
                    if (!SolidThingsCollide(a, b))
                        continue;
                    if (firstOverlap[a.index] < 0 || b.index < firstOverlap[a.index])
                        firstOverlap[a.index] = b.index;
                    ++overlaps[a.index];
                }
            }
        }
    }
}
