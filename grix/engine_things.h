// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's facts about things: its thing table, what picking a thing up
// gives, and its rules for which things it spawns in which game.
#ifndef MOLV_GRIX_ENGINE_THINGS_H
#define MOLV_GRIX_ENGINE_THINGS_H

#include <cstdint>

struct Thing;

// The engine's flags of a type that matter to the things of a level.
enum EngineThingFlag : uint16_t {
    engineSolid = 1,   // blocks movement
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
    const char *engineName;   // its name in the engine's table
    const char *name;         // what a report calls it
    int16_t spawnHealth;
    int16_t radius;
    int16_t height;
    uint16_t flags;
    bool doom2Only;            // exists only in Doom II IWADs
    int16_t ammo[ammoKinds];   // as given on skills 2 to 4
    int16_t healthGiven;
    int16_t armourGiven;
};

// Called by the checks and the reports: the entry of a type, or none (player
// and deathmatch starts have none). Cannot fail.
const EngineThing *FindEngineThing(int16_t type);

// The starts, which the engine handles itself.
constexpr int16_t deathmatchStartType = 11;
constexpr int32_t playerRadius = 16;
// The engine takes this many deathmatch starts and ignores the rest.
constexpr int maxDeathmatchStarts = 10;

// The bits of a thing's flags (Thing::when) the engine spawns by.
constexpr uint16_t skillBits = 7;          // skills 1 and 2, skill 3, skills 4 and 5
constexpr uint16_t multiplayerOnly = 16;   // not in single player

// Whether a type is a player's start (1 to 4), or any start.
bool IsPlayerStart(int16_t type);
bool IsStart(int16_t type);

// The games a thing appears in, one bit per skill class and game mode; 0
// when it never appears.
uint16_t Appearances(const Thing *thing);

// The radius of a thing that blocks movement, or 0.
int32_t SolidRadius(int16_t type);

// Whether a Doom 1 game refuses the type as it loads the things: it stops
// there, and no thing after it in the lump is spawned either.
bool EndsDoom1Spawning(int16_t type);

#endif
