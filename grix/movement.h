// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a thing that moves may stand where it starts and whether one step
// frees it, under the engine's movement rules, on levelMap with its sectors'
// heights.
#ifndef MOLV_GRIX_MOVEMENT_H
#define MOLV_GRIX_MOVEMENT_H

#include <cstdint>

struct Thing;

// The sector of levelMap that holds a point, or -1 when none is found. Needs
// the line grids of the checks.
int32_t SectorAt(int32_t x, int32_t y);

// The solid things of the level that appear in some game, by cell, so that
// a square looks only at those near it. Set by PrepareMovementTest; read by
// TestStuck.
struct SolidEntry {
    int32_t thing;   // index in the checked things
    int32_t x, y, radius;
    uint16_t games;
};

// The entries lie cell by cell, those of a cell in the order of the things,
// so that the things near a place are read from one stretch of memory: cell
// c's are entries[i] for cellStart[c] <= i < cellStart[c + 1].
struct SolidThings {
    int32_t count;
    SolidEntry *entries;
    int32_t largest;   // the largest radius of them
    int32_t cellShift;
    int32_t originX, originY, columns, rows;
    int32_t *cellStart;
};

// Those of a radius up to 32 (most) and the larger ones, apart: the reach
// of the largest then widens only the look at the few.
constexpr int32_t smallSolidRadius = 32;
extern SolidThings solidThings[2];

// Called by the checks before the first TestStuck, with the things of the
// level as loaded and levelMap and its line grids ready: the solid things and
// the room for the linedefs near each mover. Cannot fail.
void PrepareMovementTest(const Thing *const *things, int32_t count);
// Called by PrepareMovementTest: fills solidThings. Cannot fail.
void BuildSolidThings(const Thing *const *things, int32_t count);

// What keeps a thing from standing at a place; the order is that in which
// a report names them.
enum Hold {
    holdNone,
    holdWall,          // a one-sided or impassable linedef, or no sector
    holdMonsterLine,   // a linedef that blocks monsters
    holdThing,         // a solid thing of the same game
    holdCeiling,       // too little room between floor and ceiling
    holdStep,          // a floor more than 24 above its own
    holdDrop,          // it would stand over a drop of more than 24
};

// A thing that moves, as the test sees it.
struct Mover {
    int32_t self;   // its index in the checked things, never its own block
    int32_t radius;
    int32_t height;
    int32_t speed;    // the length of one step
    bool monster;     // held by linedefs that block monsters
    bool floats;      // neither the step nor the drop hold it
    bool dropsOff;    // may step off a ledge: the drop does not hold it
    uint16_t games;   // the games (single player, co-operative) it is in
};

// The outcome of the test of one place.
struct PlaceTest {
    Hold hold;             // what holds it whatever the game, or holdNone
    int32_t linedef;       // for holdWall and holdMonsterLine; -1 for no sector
    uint16_t thingGames;   // the games in which a solid thing holds it
    int32_t firstThing;    // the first such thing, or -1
    int32_t floor, ceiling, dropoff;
    int32_t ceilingSector;   // the sector of the lowest ceiling
    int32_t ownFloor;        // the floor of the sector under its centre
};

// The solid things near the mover at (x, y), for the tests of its start and
// steps that follow: each adds to the place the games and the first of the
// things whose squares overlap the mover's square centred at (x, y), given
// in 16.16 (fracUnit to a unit).
constexpr int64_t fracUnit = 65536;
void GatherNearThings(const Mover &mover, int32_t x, int32_t y);
void TestThings(const Mover &mover, int64_t x, int64_t y, PlaceTest &place);

// The games in which the mover is held at its start and no single step in
// any of the 8 directions frees it, with what holds it at its start; sector
// is the one it stands in (SectorAt). A start in no sector is left to the
// check of things outside the map.
struct StuckTest {
    uint16_t games;
    PlaceTest start;
};

StuckTest TestStuck(const Mover &mover, int32_t x, int32_t y, int32_t sector);

// The mover of a thing of a game it is used in: a monster with a speed or a
// player start; false for what never moves.
bool MoverOf(const Thing *thing, int32_t index, Mover &mover);

#endif
