// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's thing table: for every type a level's THINGS may name, its
// spawn health, size and flags, and what picking it up gives.
//
// Copied from the engine's own thing table (its mobjinfo, for Doom 1 and
// Doom II IWADs) and its pickup rules. Amounts are those of skills 2 to 4;
// the engine doubles ammunition on skills 1 and 5. A weapon lying in the
// level gives the ammunition listed (the chainsaw none); the backpack gives
// one of each. Health and armour are what each gives a player who has none:
// the berserk pack restores health to 100, green and blue armour set it to
// 100 and 200. The megasphere (83) is left at nothing, as the pickup rules
// list no amount for it. The player starts (1 to 4) and deathmatch starts (11)
// are not in the table: the engine handles them itself, and any other type
// that is missing stops it with "Unknown type". The engine's names are kept
// beside the names the reports give.
#include "grix/engine_things.h"

// Sorted by type, for the binary search.
// clang-format off
static const EngineThing engineThings[] = {
    {5, "MISC4", "Blue keycard", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {6, "MISC6", "Yellow keycard", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {7, "SPIDER", "Spider demon", 3000, 128, 100, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {8, "MISC24", "Backpack", 1000, 20, 16, engineSpecial, false, {10, 4, 1, 20}, 0, 0},
    {9, "SHOTGUY", "Shotgun guy", 30, 20, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {10, "MISC68", "Bloody mess", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {12, "MISC69", "Bloody mess 2", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {13, "MISC5", "Red keycard", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {14, "TELEPORTMAN", "Teleport landing", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {15, "MISC62", "Dead player", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {16, "CYBORG", "Cyber demon", 4000, 40, 110, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {17, "MISC21", "Energy cell pack", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 100}, 0, 0},
    {18, "MISC63", "Dead trooper", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {19, "MISC67", "Dead sergeant", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {20, "MISC66", "Dead imp", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {21, "MISC64", "Dead demon", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {22, "MISC61", "Dead cacodemon", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {23, "MISC65", "Dead lost soul", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {24, "MISC71", "Pool of blood and bones", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {25, "MISC74", "Impaled body", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {26, "MISC75", "Twitching impaled body", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {27, "MISC72", "Skull on a pole", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {28, "MISC70", "Skulls on a pole", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {29, "MISC73", "Pile of skulls and candles", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {30, "MISC32", "Tall green pillar", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {31, "MISC33", "Short green pillar", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {32, "MISC34", "Tall red pillar", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {33, "MISC35", "Short red pillar", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {34, "MISC49", "Candle", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {35, "MISC50", "Candelabra", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {36, "MISC37", "Green pillar with heart", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {37, "MISC36", "Red pillar with skull", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {38, "MISC8", "Red skull key", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {39, "MISC7", "Yellow skull key", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {40, "MISC9", "Blue skull key", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {41, "MISC38", "Evil eye", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {42, "MISC39", "Floating skull", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {43, "MISC40", "Burnt tree", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {44, "MISC41", "Tall blue torch", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {45, "MISC42", "Tall green torch", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {46, "MISC43", "Tall red torch", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {47, "MISC47", "Brown stump", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {48, "MISC48", "Tall technical column", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {49, "MISC51", "Hanging body, twitching", 1000, 16, 68, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {50, "MISC52", "Hanging body, arms out", 1000, 16, 84, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {51, "MISC53", "Hanging body, one leg", 1000, 16, 84, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {52, "MISC54", "Hanging pair of legs", 1000, 16, 68, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {53, "MISC55", "Hanging leg", 1000, 16, 52, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {54, "MISC76", "Large brown tree", 1000, 32, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {55, "MISC44", "Short blue torch", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {56, "MISC45", "Short green torch", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {57, "MISC46", "Short red torch", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {58, "SHADOWS", "Spectre", 150, 30, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {59, "MISC56", "Hanging body, arms out, not blocking", 1000, 20, 84, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {60, "MISC57", "Hanging pair of legs, not blocking", 1000, 20, 68, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {61, "MISC58", "Hanging body, one leg, not blocking", 1000, 20, 52, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {62, "MISC59", "Hanging leg, not blocking", 1000, 20, 52, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {63, "MISC60", "Hanging body, twitching, not blocking", 1000, 20, 68, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {64, "VILE", "Arch-vile", 700, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {65, "CHAINGUY", "Chaingunner", 70, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {66, "UNDEAD", "Revenant", 300, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {67, "FATSO", "Mancubus", 600, 48, 64, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {68, "BABY", "Arachnotron", 500, 64, 64, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {69, "KNIGHT", "Hell knight", 500, 24, 64, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {70, "MISC77", "Burning barrel", 1000, 16, 16, engineSolid, true, {0, 0, 0, 0}, 0, 0},
    {71, "PAIN", "Pain elemental", 400, 31, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {72, "KEEN", "Hanging boy", 100, 16, 72, engineSolid | engineSpawnCeiling | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {73, "MISC78", "Hanging body, guts out", 1000, 16, 88, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {74, "MISC79", "Hanging body, guts and brain out", 1000, 16, 88, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {75, "MISC80", "Hanging torso, looking down", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {76, "MISC81", "Hanging torso, open skull", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {77, "MISC82", "Hanging torso, looking up", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {78, "MISC83", "Hanging torso, brain out", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {79, "MISC84", "Pool of blood", 1000, 20, 16, 0, true, {0, 0, 0, 0}, 0, 0},
    {80, "MISC85", "Pool of blood 2", 1000, 20, 16, 0, true, {0, 0, 0, 0}, 0, 0},
    {81, "MISC86", "Pool of brains", 1000, 20, 16, 0, true, {0, 0, 0, 0}, 0, 0},
    {82, "SUPERSHOTGUN", "Super shotgun", 1000, 20, 16, engineSpecial, true, {0, 0, 0, 0}, 0, 0},
    {83, "MEGA", "Megasphere", 1000, 20, 16, engineSpecial | engineCountItem, true, {0, 0, 0, 0}, 0, 0},
    {84, "WOLFSS", "SS guard", 50, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {85, "MISC29", "Tall technical lamp", 1000, 16, 16, engineSolid, true, {0, 0, 0, 0}, 0, 0},
    {86, "MISC30", "Short technical lamp", 1000, 16, 16, engineSolid, true, {0, 0, 0, 0}, 0, 0},
    {87, "BOSSTARGET", "Monster spawn target", 1000, 20, 32, 0, true, {0, 0, 0, 0}, 0, 0},
    {88, "BOSSBRAIN", "Boss brain", 250, 16, 16, engineSolid | engineShootable, true, {0, 0, 0, 0}, 0, 0},
    {89, "BOSSSPIT", "Monster spawner", 1000, 20, 32, 0, true, {0, 0, 0, 0}, 0, 0},
    {2001, "SHOTGUN", "Shotgun", 1000, 20, 16, engineSpecial, false, {0, 8, 0, 0}, 0, 0},
    {2002, "CHAINGUN", "Chaingun", 1000, 20, 16, engineSpecial, false, {20, 0, 0, 0}, 0, 0},
    {2003, "MISC27", "Rocket launcher", 1000, 20, 16, engineSpecial, false, {0, 0, 2, 0}, 0, 0},
    {2004, "MISC28", "Plasma gun", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 40}, 0, 0},
    {2005, "MISC26", "Chainsaw", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 0},
    {2006, "MISC25", "BFG9000", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 40}, 0, 0},
    {2007, "CLIP", "Ammo clip", 1000, 20, 16, engineSpecial, false, {10, 0, 0, 0}, 0, 0},
    {2008, "MISC22", "Shells", 1000, 20, 16, engineSpecial, false, {0, 4, 0, 0}, 0, 0},
    {2010, "MISC18", "Rocket", 1000, 20, 16, engineSpecial, false, {0, 0, 1, 0}, 0, 0},
    {2011, "MISC10", "Stim pack", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 10, 0},
    {2012, "MISC11", "Medical kit", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 25, 0},
    {2013, "MISC12", "Soul sphere", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 100, 0},
    {2014, "MISC2", "Health bonus", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 1, 0},
    {2015, "MISC3", "Armour bonus", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 1},
    {2018, "MISC0", "Green armour", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 100},
    {2019, "MISC1", "Blue armour", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 200},
    {2022, "INV", "Invulnerability", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2023, "MISC13", "Berserk", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 100, 0},
    {2024, "INS", "Blur sphere", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2025, "MISC14", "Radiation suit", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 0},
    {2026, "MISC15", "Computer map", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2028, "MISC31", "Floor lamp", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {2035, "BARREL", "Barrel", 20, 10, 42, engineSolid | engineShootable, false, {0, 0, 0, 0}, 0, 0},
    {2045, "MISC16", "Light amplification goggles", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2046, "MISC19", "Box of rockets", 1000, 20, 16, engineSpecial, false, {0, 0, 5, 0}, 0, 0},
    {2047, "MISC20", "Energy cell", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 20}, 0, 0},
    {2048, "MISC17", "Box of ammo", 1000, 20, 16, engineSpecial, false, {50, 0, 0, 0}, 0, 0},
    {2049, "MISC23", "Box of shells", 1000, 20, 16, engineSpecial, false, {0, 20, 0, 0}, 0, 0},
    {3001, "TROOP", "Imp", 60, 20, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3002, "SERGEANT", "Demon", 150, 30, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3003, "BRUISER", "Baron", 1000, 24, 64, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3004, "POSSESSED", "Trooper", 20, 20, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3005, "HEAD", "Cacodemon", 400, 31, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3006, "SKULL", "Lost soul", 100, 16, 56, engineSolid | engineShootable, false, {0, 0, 0, 0}, 0, 0},
};
// clang-format on

static const EngineThing *SearchEngineThing(int16_t type)
{
    // Both bounds are inclusive indices and signed on purpose. Looking for type 1, which is below
    // the first entry, ends with high at -1; an unsigned bound would wrap round to a huge number
    // and the loop would go on outside the table.
    int low = 0;
    // Taken from the size of the table, so a new row needs no change here, only its right place in
    // the order. The table has 118 rows, so this starts at 117.
    int high = static_cast<int>(sizeof engineThings / sizeof engineThings[0]) - 1;
    // If the type is in the table, its index lies from low to high. Each round leaves out at least
    // the middle row, so the range shrinks until the row is found or nothing is left. For 118 rows
    // that takes seven rounds at most. Type 3001 is found in six: the middles are 58, 88, 103,
    // 110, 114 and 112, which hold types 64, 2005, 2025, 2048, 3003 and 3001.
    while (low <= high) {
        // Rounds down, so with two rows left the lower one is looked at first. The sum is at most
        // 234 here, far from overflowing an int.
        int middle = (low + high) / 2;
        // No type stands in the table twice, so the first match is the only one. The pointer leads
        // into the static table and stays valid as long as the program runs.
        if (engineThings[middle].type == type)
            return &engineThings[middle];
        // Rests on the rows rising by type: a smaller type in the middle rules out the middle and
        // all rows before it, a larger one the middle and all after it. A row out of order
        // wouldn't be reported; it, or others near it, would just not be found.
        if (engineThings[middle].type < type)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // The bounds have crossed, so the table has no such type. For 11 the middles are 58, 28, 13,
    // 6, 2, 4 and 5; the last holds type 10, low becomes 6 and passes high, which is 5. The
    // starts, 1 to 4 and 11, all end here, which is why SolidRadius deals with them before it asks
    // for a row.
    return nullptr;
}

// Every type of the table is below this; the checks ask for the type of
// each thing many times over, so the answers are kept by type.
constexpr int indexedTypes = 4096;

// Gives the table's row for a type, or null when there is none, so callers must test the result
// before they read the flags or the radius. It answers from an array with one slot for each type
// below indexedTypes, which SearchEngineThing fills once. The slots point at the rows themselves,
// so two calls with one type give the same pointer.
const EngineThing *FindEngineThing(int16_t type)
{
    // Filled on the first call, read by every later one.
    static const EngineThing *byType[indexedTypes];
    // A flag of its own is needed because a null slot is a proper answer, "no such type", and
    // can't also mean "not filled yet". It is a plain bool without a lock, so in a program with
    // threads the first call must be over before a second thread calls.
    static bool indexed = false;
    // A type comes from the level data and may be any 16-bit number, -32768 to 32767, so this must
    // come before it is used as an index. Null is also what the search would give for these types,
    // as the table runs from 5 to 3006. A row with a type of 4096 or more would never be found
    // through here unless indexedTypes grew with it.
    if (type < 0 || type >= indexedTypes)
        return nullptr;
    // Comes after the range test, so a call with a type outside the array returns without filling
    // it.
    if (!indexed) {
        // Goes through every slot and not just the rows, so that the missing types are answered by
        // the array as well: 118 slots get a row and the other 3978 get null. The counter is an
        // int, and its largest value, 4095, fits the 16-bit parameter, so the cast changes
        // nothing.
        for (int t = 0; t < indexedTypes; ++t)
            byType[t] = SearchEngineThing(static_cast<int16_t>(t));
        // Set only after the last slot is filled, as from now on the array is read without another
        // search. The table is constant, so the answers never have to be worked out again.
        indexed = true;
    }
    // One array read in place of up to seven rounds of the search. For example, 2035 gives the
    // barrel's row, while 2009, a gap between the shells and the rocket, gives null.
    return byType[type];
}
