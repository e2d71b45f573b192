// SPDX-License-Identifier: GPL-2.0-or-later
// The uniform grids of cells that let the thing checks look only at the
// linedefs and things near a place instead of at all of them.
#include "base/errors.h"
#include "grix/map_grid.h"
#include "wad/layout.h"
#include "wad/level_map.h"

#include <algorithm>

CellGrid mapLineGrid;
CellGrid wallLineGrid;

constexpr int32_t smallestCellShift = 7;   // 128 units, the engine's blockmap cell
constexpr int32_t largestCellShift = 16;   // one cell spans the whole 16-bit map

void FrameGrid(CellGrid &grid, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int64_t maxCells,
               int64_t lineUnits, int64_t maxCrossings)
{
    grid = CellGrid{};
    grid.originX = minX;
    grid.originY = minY;
    for (grid.cellShift = smallestCellShift;; ++grid.cellShift) {
        grid.columns = ((maxX - minX) >> grid.cellShift) + 1;
        grid.rows = ((maxY - minY) >> grid.cellShift) + 1;
        if (grid.cellShift == largestCellShift)
            break;
        if (int64_t{grid.columns} * grid.rows <= maxCells && (lineUnits >> grid.cellShift) <= maxCrossings)
            break;
    }
    grid.cellSize = 1 << grid.cellShift;
    size_t starts = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows) + 1;
    grid.cellStart = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * starts));
    std::fill(grid.cellStart, grid.cellStart + starts, 0);
}

// C++20 shifts a negative number arithmetically: the floor of the quotient.
int32_t GridColumn(const CellGrid &grid, int32_t x)
{
    return (x - grid.originX) >> grid.cellShift;
}

int32_t GridRow(const CellGrid &grid, int32_t y)
{
    return (y - grid.originY) >> grid.cellShift;
}

void AddToCell(CellGrid &grid, int32_t column, int32_t row, int32_t item)
{
    int32_t cell = row * grid.columns + column;
    if (grid.cursor == nullptr)
        ++grid.cellStart[cell + 1];
    else
        grid.items[grid.cursor[cell]++] = item;
}

void StartFilling(CellGrid &grid)
{
    int32_t cells = grid.columns * grid.rows;
    for (int32_t cell = 0; cell < cells; ++cell)
        grid.cellStart[cell + 1] += grid.cellStart[cell];
    size_t total = static_cast<size_t>(std::max(grid.cellStart[cells], 1));
    grid.items = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * total));
    grid.cursor = static_cast<int32_t *>(MustAlloc(sizeof(int32_t) * static_cast<size_t>(cells)));
    std::copy(grid.cellStart, grid.cellStart + cells, grid.cursor);
}

static int64_t FloorDivide(int64_t numerator, int64_t positive)
{
    return numerator >= 0 ? numerator / positive : -((-numerator + positive - 1) / positive);
}

// Column by column, the rows that the part of the segment within the
// column's span (its edges included) covers, rounded outwards: a cell is
// never missed where the segment passes exactly through a corner or along
// an edge.
void AddSegmentCells(CellGrid &grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t item)
{
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int32_t bottomRow = GridRow(grid, std::min(y1, y2)), topRow = GridRow(grid, std::max(y1, y2));
    int32_t firstColumn = GridColumn(grid, x1), lastColumn = GridColumn(grid, x2);
    int64_t dx = x2 - x1, dy = y2 - y1;
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        int32_t lowRow = bottomRow, highRow = topRow;
        if (firstColumn != lastColumn) {
            int64_t columnLeft = grid.originX + int64_t{column} * grid.cellSize;
            int64_t left = std::max<int64_t>(x1, columnLeft);
            int64_t right = std::min<int64_t>(x2, columnLeft + grid.cellSize);
            int64_t atLeft = (left - x1) * dy, atRight = (right - x1) * dy;
            int64_t low = y1 + FloorDivide(std::min(atLeft, atRight), dx);
            int64_t high = y1 - FloorDivide(-std::max(atLeft, atRight), dx);
            lowRow = std::max(bottomRow, GridRow(grid, static_cast<int32_t>(low)));
            highRow = std::min(topRow, GridRow(grid, static_cast<int32_t>(high)));
        }
        for (int32_t row = lowRow; row <= highRow; ++row)
            AddToCell(grid, column, row, item);
    }
}

bool IsMapLinedef(int32_t linedef)
{
    return levelMap.linedefStart[linedef] < levelMap.numVertices && levelMap.linedefEnd[linedef] < levelMap.numVertices;
}

bool IsWallLinedef(int32_t linedef)
{
    return levelMap.linedefBack[linedef] >= levelMap.numSidedefs ||
           (levelMap.linedefFlags[linedef] & linedefImpassable) != 0;
}

// A linedef of no length is left out: no ray crosses it and no square lies
// on both of its sides.
static bool BelongsToGrid(int32_t linedef, bool wallsOnly)
{
    if (!IsMapLinedef(linedef) || (wallsOnly && !IsWallLinedef(linedef)))
        return false;
    uint16_t start = levelMap.linedefStart[linedef], end = levelMap.linedefEnd[linedef];
    return levelMap.vertexX[start] != levelMap.vertexX[end] || levelMap.vertexY[start] != levelMap.vertexY[end];
}

static void AddLinedefCells(CellGrid &grid, int32_t linedef)
{
    uint16_t start = levelMap.linedefStart[linedef], end = levelMap.linedefEnd[linedef];
    AddSegmentCells(grid, levelMap.vertexX[start], levelMap.vertexY[start], levelMap.vertexX[end],
                    levelMap.vertexY[end], linedef);
}

// The grid's cells are of 128 units unless the lines are few for the area
// or long: then they grow, so that neither the cells nor the entries of the
// lines in them outnumber the lines by more than a few times.
static void BuildLineGrid(CellGrid &grid, bool wallsOnly)
{
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0, lines = 0;
    int64_t units = 0;
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i) {
        if (!BelongsToGrid(i, wallsOnly))
            continue;
        int32_t x1 = levelMap.vertexX[levelMap.linedefStart[i]], y1 = levelMap.vertexY[levelMap.linedefStart[i]];
        int32_t x2 = levelMap.vertexX[levelMap.linedefEnd[i]], y2 = levelMap.vertexY[levelMap.linedefEnd[i]];
        if (lines == 0) {
            minX = maxX = x1;
            minY = maxY = y1;
        }
        minX = std::min({minX, x1, x2});
        maxX = std::max({maxX, x1, x2});
        minY = std::min({minY, y1, y2});
        maxY = std::max({maxY, y1, y2});
        units += std::abs(x2 - x1) + std::abs(y2 - y1);
        ++lines;
    }
    FrameGrid(grid, minX, minY, maxX, maxY, 4 * int64_t{lines} + 1024, units, 8 * int64_t{lines} + 4096);
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i)
        if (BelongsToGrid(i, wallsOnly))
            AddLinedefCells(grid, i);
    StartFilling(grid);
    for (int32_t i = 0; i < levelMap.numLinedefs; ++i)
        if (BelongsToGrid(i, wallsOnly))
            AddLinedefCells(grid, i);
}

void BuildLineGrids()
{
    BuildLineGrid(mapLineGrid, false);
    BuildLineGrid(wallLineGrid, true);
}
