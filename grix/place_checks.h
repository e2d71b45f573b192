// SPDX-License-Identifier: GPL-2.0-or-later
// The thing checks' questions of place: the sector a thing stands in, the
// wall it is stuck in, the things it overlaps.
#ifndef MOLV_GRIX_PLACE_CHECKS_H
#define MOLV_GRIX_PLACE_CHECKS_H

#include <cstdint>

// The sector on the facing side of the first linedef that a ray from the
// point crosses, east after the map is turned by quarterTurns quarter turns
// anticlockwise, or -1 when that side has no sidedef or no linedef is
// crossed. Needs BuildLineGrids.
int32_t SectorAlongRay(int32_t pointX, int32_t pointY, int quarterTurns);

// The first one-sided or impassable linedef that the square of the radius
// around the point crosses, or -1. Needs BuildLineGrids.
int32_t WallCrossed(int32_t x, int32_t y, int32_t radius);

// For each of the count things of checkedThings, the first thing before it
// whose square its own overlaps while both appear in one game (-1 for none),
// and how many such things there are.
void FindOverlaps(int32_t count, int32_t *firstOverlap, int32_t *overlaps);

// The parts the questions are answered from, which the plain scans that the
// grids are held to share. None of them can fail.

// The sector of a sidedef number of levelMap, or -1 when it names no sidedef
// or its sidedef no sector.
int32_t SectorOfSide(uint16_t side);

// A point of the map turned by quarter turns anticlockwise; a turn keeps
// the sides of every linedef, so one ray east serves for four directions.
void TurnPoint(int32_t &x, int32_t &y, int quarterTurns);

// Whether a ray east from the point (already turned), after the map is
// turned, crosses the linedef, where, and whether it meets the linedef's
// back. The ray runs half a unit above the point, so it never passes through
// a vertex, all of which have whole coordinates.
bool RayCrosses(int32_t linedef, int32_t pointX, int32_t pointY, int quarterTurns, double &crossX, bool &meetsBack);

// Whether the square crosses the linedef. Touching is not crossing, as in
// the engine's own test of a thing against a line.
bool SquareCrosses(int32_t linedef, int32_t left, int32_t right, int32_t bottom, int32_t top);

// A thing that blocks movement where it appears.
struct SolidThing {
    int32_t index;   // in checkedThings
    int32_t x, y, radius;
    uint16_t games;   // its Appearances
};

// The solid thing of checkedThings[index] into solid; false when the thing
// does not block movement or never appears.
bool FindSolidThing(int32_t index, SolidThing &solid);

// Whether the squares of two solid things overlap while both appear in one
// game. Deathmatch starts are places to choose from, not things, so two of
// them never collide.
bool SolidThingsCollide(const SolidThing &a, const SolidThing &b);

#endif
