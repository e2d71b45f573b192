// SPDX-License-Identifier: GPL-2.0-or-later
// The uniform grids of cells that let the thing checks look only at the
// linedefs and things near a place, and the level's linedefs as the checks
// see them.
#ifndef MOLV_GRIX_MAP_GRID_H
#define MOLV_GRIX_MAP_GRID_H

#include <cstdint>

// A uniform grid of square cells over a part of the map, like the engine's
// blockmap: each cell lists the items (linedef or thing numbers) that may
// touch it, in increasing order, so that a check looks only at what lies
// near a place. Cell (column, row) covers originX + column * cellSize up to
// the next column, and the same for rows; cell c's items are items[i] for
// cellStart[c] <= i < cellStart[c + 1]. While a grid is being filled,
// cursor is where each cell's next item goes; it is null while counting.
struct CellGrid {
    int32_t originX;
    int32_t originY;
    int32_t cellShift;   // cellSize is 1 << cellShift
    int32_t cellSize;
    int32_t columns;
    int32_t rows;
    int32_t *cellStart;
    int32_t *items;
    int32_t *cursor;
};

// Called by the builders: sets the grid over [minX, maxX] x [minY, maxY]
// with cells of 128 units, doubled while there would be more than maxCells
// cells or lineUnits / cellSize (the cells a set of lines of that total
// width plus height passes through) would exceed maxCrossings; the counts
// are zero and the grid counts. Cannot fail.
void FrameGrid(CellGrid &grid, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int64_t maxCells,
               int64_t lineUnits, int64_t maxCrossings);

// The column or row of a coordinate, which may lie outside the grid.
int32_t GridColumn(const CellGrid &grid, int32_t x);
int32_t GridRow(const CellGrid &grid, int32_t y);

// Counts the item into the cell (while counting) or puts it there (while
// filling). Items must come in increasing order, the same while counting
// and filling.
void AddToCell(CellGrid &grid, int32_t column, int32_t row, int32_t item);

// Ends the count: makes room for the items and starts filling.
void StartFilling(CellGrid &grid);

// Adds the item to every cell the segment from (x1, y1) to (x2, y2) passes
// through or touches, each once.
void AddSegmentCells(CellGrid &grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t item);

// Whether a linedef of levelMap has both its vertexes in the level: one that
// has not is left out of every check.
bool IsMapLinedef(int32_t linedef);

// Whether a linedef blocks things: one-sided or impassable.
bool IsWallLinedef(int32_t linedef);

// The level's linedefs of nonzero length by cell: all of them, for the rays
// that find the sector a thing stands in, and the walls, for the things
// stuck in one. Set by BuildLineGrids; read by SectorAlongRay and
// WallCrossed.
extern CellGrid mapLineGrid;
extern CellGrid wallLineGrid;

// Called by CheckThings (and by the tests and benchmarks that ask the
// questions of place themselves) once levelMap is loaded. Cannot fail.
void BuildLineGrids();

#endif
