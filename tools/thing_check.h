// SPDX-License-Identifier: GPL-2.0-or-later
// grix's checks of a level's things: the engine's facts about each type, the
// map the things stand on, the statistics per skill and the problems found.
//
// The map lumps, as far as the checks read them (every number little-endian):
//   VERTEXES:  4 bytes per vertex: int16 x, y
//   LINEDEFS: 14 bytes per linedef: uint16 start vertex, end vertex, flags,
//             special, tag, front sidedef, back sidedef (0xFFFF: none)
//   SIDEDEFS: 30 bytes per sidedef: int16 x and y offset, three 8-byte
//             texture names, uint16 sector at byte 28
//   SECTORS:  26 bytes per sector; only their number is needed
#ifndef MOLV_TOOLS_THING_CHECK_H
#define MOLV_TOOLS_THING_CHECK_H

#include <cstdint>

struct Thing;

// The engine's flags of a type that matter to the things of a level.
enum EngineThingFlag : uint16_t {
    engineSolid = 1,            // blocks movement
    engineShootable = 2,
    engineCountKill = 4,        // counts for the kill percentage
    engineCountItem = 8,        // counts for the item percentage
    engineSpawnCeiling = 16,    // hangs from the ceiling
    engineNotDeathmatch = 32,   // not spawned in a deathmatch game
    engineSpecial = 64,         // can be picked up
};

enum AmmoKind { ammoBullets, ammoShells, ammoRockets, ammoCells, ammoKinds };

// One type of the engine's thing table, with what picking it up gives.
struct EngineThing {
    int16_t type;
    const char *engineName;     // its name in the engine's table
    const char *name;           // what a report calls it
    int16_t spawnHealth;
    int16_t radius;
    int16_t height;
    uint16_t flags;
    bool doom2Only;             // exists only in Doom II IWADs
    int16_t ammo[ammoKinds];    // as given on skills 2 to 4
    int16_t healthGiven;
    int16_t armourGiven;
};

// Called by the checks and the reports: the entry of a type, or none (player
// and deathmatch starts have none). Cannot fail.
const EngineThing *FindEngineThing(int16_t type);

// The level's own map lumps, decoded. LoadLevelMap fills it from the lumps
// LoadOtherLumps read; the checks read it. A linedef whose vertex is not one
// of the level's is left out of every check, and a sidedef number or sector
// number that names none counts as none.
struct LevelMap {
    int32_t numVertices;
    int16_t *vertexX;
    int16_t *vertexY;
    int32_t numLinedefs;
    uint16_t *linedefStart;
    uint16_t *linedefEnd;
    uint16_t *linedefFlags;
    uint16_t *linedefFront;
    uint16_t *linedefBack;
    int32_t numSidedefs;
    uint16_t *sidedefSector;
    int32_t numSectors;
};

extern LevelMap levelMap;

// Called by RunThingCheck after LoadOtherLumps: decodes the level's map
// lumps into levelMap. A level without VERTEXES, LINEDEFS, SIDEDEFS or
// SECTORS ends the run through ProgramError.
void LoadLevelMap();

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
    int32_t cellShift;          // cellSize is 1 << cellShift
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

// Whether a linedef's vertexes are both the level's.
bool IsMapLinedef(int32_t linedef);

// Whether a linedef blocks things: one-sided or impassable.
bool IsWallLinedef(int32_t linedef);

// The level's linedefs of nonzero length by cell: all of them, for the rays
// that find the sector a thing stands in, and the walls, for the things
// stuck in one. Set by BuildLineGrids; read by SectorAlongRay and
// WallCrossed.
extern CellGrid mapLineGrid;
extern CellGrid wallLineGrid;

// Called by CheckThings (and by tests and benchmarks that ask the questions
// below themselves) once levelMap is loaded. Cannot fail.
void BuildLineGrids();

// The sector on the facing side of the first linedef that a ray from the
// point crosses, east after the map is turned by quarterTurns quarter turns
// anticlockwise, or -1 when that side has no sidedef or no linedef is
// crossed. Needs BuildLineGrids.
int32_t SectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns);

// The first one-sided or impassable linedef that the square of the radius
// around the point crosses, or -1. Needs BuildLineGrids.
int32_t WallCrossed(int32_t x, int32_t y, int32_t radius);

// The radius of a thing that blocks movement, or 0.
int32_t SolidRadius(int16_t type);

// The games a thing appears in, one bit per skill class and game mode; 0
// when it never appears.
uint16_t Appearances(const Thing *thing);

// For each of the count things of checkedThings, the first thing before it
// whose square its own overlaps while both appear in one game (-1 for none),
// and how many such things there are.
void FindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps);

// What the things of one skill add up to.
struct SkillTotals {
    int32_t things;
    int32_t kills;
    int32_t items;
    int64_t monsterHealth;
    int64_t ammo[ammoKinds];
    int64_t ammoDamageHalves;   // in halves: a cell does 22.5
    int64_t health;
    int64_t armour;
};

struct ThingProblem {
    bool error;
    const char *check;          // the check's name, as reports give it
    int32_t thing;              // 0-based index in file order, -1 for the level
    char message[160];
    ThingProblem *next;
};

// The outcome of CheckThings, read by the reports.
struct ThingCheck {
    SkillTotals single[5];
    SkillTotals coop[5];
    bool playerStart[4];
    int32_t deathmatchStarts;
    ThingProblem *firstProblem;
    ThingProblem *lastProblem;
    int32_t errors;
    int32_t warnings;
};

extern ThingCheck thingCheck;

// The things of the list as an array in file order. Set by CheckThings; read
// by the reports.
extern const Thing **checkedThings;

// Called by RunThingCheck: adds up and checks the thing list (with
// thingLineNotes) against levelMap for a level of episodes 1 to 3, filling
// thingCheck. Cannot fail.
void CheckThings();

// Called by the checks and the reports: the name a report gives a type.
const char *CheckTypeName(int16_t type);

// Called by RunThingCheck: print thingCheck as the text report or as one JSON
// document. Cannot fail.
void PrintCheckText();
void PrintCheckJson();

// Called by RunGrix for CHECK_THINGS after FindLevelLumps: the check from the
// open WAD and the thing file inputFileName to the report. Returns exitSuccess, or exitCheckErrors when a
// problem is an error; a failure ends the run through ProgramError.
int RunThingCheck(const char *inputFileName);

#endif
