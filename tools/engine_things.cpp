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
// that is missing stops it with "Unknown type".
#include "tools/thing_check.h"

// Sorted by type, for the binary search.
static const EngineThing engineThings[] = {
    {5, "MISC4", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {6, "MISC6", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {7, "SPIDER", 3000, 128, 100, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {8, "MISC24", 1000, 20, 16, engineSpecial, false, {10, 4, 1, 20}, 0, 0},
    {9, "SHOTGUY", 30, 20, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {10, "MISC68", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {12, "MISC69", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {13, "MISC5", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {14, "TELEPORTMAN", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {15, "MISC62", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {16, "CYBORG", 4000, 40, 110, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {17, "MISC21", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 100}, 0, 0},
    {18, "MISC63", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {19, "MISC67", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {20, "MISC66", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {21, "MISC64", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {22, "MISC61", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {23, "MISC65", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {24, "MISC71", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {25, "MISC74", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {26, "MISC75", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {27, "MISC72", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {28, "MISC70", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {29, "MISC73", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {30, "MISC32", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {31, "MISC33", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {32, "MISC34", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {33, "MISC35", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {34, "MISC49", 1000, 20, 16, 0, false, {0, 0, 0, 0}, 0, 0},
    {35, "MISC50", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {36, "MISC37", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {37, "MISC36", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {38, "MISC8", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {39, "MISC7", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {40, "MISC9", 1000, 20, 16, engineSpecial | engineNotDeathmatch, false, {0, 0, 0, 0}, 0, 0},
    {41, "MISC38", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {42, "MISC39", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {43, "MISC40", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {44, "MISC41", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {45, "MISC42", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {46, "MISC43", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {47, "MISC47", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {48, "MISC48", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {49, "MISC51", 1000, 16, 68, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {50, "MISC52", 1000, 16, 84, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {51, "MISC53", 1000, 16, 84, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {52, "MISC54", 1000, 16, 68, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {53, "MISC55", 1000, 16, 52, engineSolid | engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {54, "MISC76", 1000, 32, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {55, "MISC44", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {56, "MISC45", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {57, "MISC46", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {58, "SHADOWS", 150, 30, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {59, "MISC56", 1000, 20, 84, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {60, "MISC57", 1000, 20, 68, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {61, "MISC58", 1000, 20, 52, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {62, "MISC59", 1000, 20, 52, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {63, "MISC60", 1000, 20, 68, engineSpawnCeiling, false, {0, 0, 0, 0}, 0, 0},
    {64, "VILE", 700, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {65, "CHAINGUY", 70, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {66, "UNDEAD", 300, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {67, "FATSO", 600, 48, 64, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {68, "BABY", 500, 64, 64, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {69, "KNIGHT", 500, 24, 64, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {70, "MISC77", 1000, 16, 16, engineSolid, true, {0, 0, 0, 0}, 0, 0},
    {71, "PAIN", 400, 31, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {72, "KEEN", 100, 16, 72, engineSolid | engineSpawnCeiling | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {73, "MISC78", 1000, 16, 88, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {74, "MISC79", 1000, 16, 88, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {75, "MISC80", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {76, "MISC81", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {77, "MISC82", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {78, "MISC83", 1000, 16, 64, engineSolid | engineSpawnCeiling, true, {0, 0, 0, 0}, 0, 0},
    {79, "MISC84", 1000, 20, 16, 0, true, {0, 0, 0, 0}, 0, 0},
    {80, "MISC85", 1000, 20, 16, 0, true, {0, 0, 0, 0}, 0, 0},
    {81, "MISC86", 1000, 20, 16, 0, true, {0, 0, 0, 0}, 0, 0},
    {82, "SUPERSHOTGUN", 1000, 20, 16, engineSpecial, true, {0, 0, 0, 0}, 0, 0},
    {83, "MEGA", 1000, 20, 16, engineSpecial | engineCountItem, true, {0, 0, 0, 0}, 0, 0},
    {84, "WOLFSS", 50, 20, 56, engineSolid | engineShootable | engineCountKill, true, {0, 0, 0, 0}, 0, 0},
    {85, "MISC29", 1000, 16, 16, engineSolid, true, {0, 0, 0, 0}, 0, 0},
    {86, "MISC30", 1000, 16, 16, engineSolid, true, {0, 0, 0, 0}, 0, 0},
    {87, "BOSSTARGET", 1000, 20, 32, 0, true, {0, 0, 0, 0}, 0, 0},
    {88, "BOSSBRAIN", 250, 16, 16, engineSolid | engineShootable, true, {0, 0, 0, 0}, 0, 0},
    {89, "BOSSSPIT", 1000, 20, 32, 0, true, {0, 0, 0, 0}, 0, 0},
    {2001, "SHOTGUN", 1000, 20, 16, engineSpecial, false, {0, 8, 0, 0}, 0, 0},
    {2002, "CHAINGUN", 1000, 20, 16, engineSpecial, false, {20, 0, 0, 0}, 0, 0},
    {2003, "MISC27", 1000, 20, 16, engineSpecial, false, {0, 0, 2, 0}, 0, 0},
    {2004, "MISC28", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 40}, 0, 0},
    {2005, "MISC26", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 0},
    {2006, "MISC25", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 40}, 0, 0},
    {2007, "CLIP", 1000, 20, 16, engineSpecial, false, {10, 0, 0, 0}, 0, 0},
    {2008, "MISC22", 1000, 20, 16, engineSpecial, false, {0, 4, 0, 0}, 0, 0},
    {2010, "MISC18", 1000, 20, 16, engineSpecial, false, {0, 0, 1, 0}, 0, 0},
    {2011, "MISC10", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 10, 0},
    {2012, "MISC11", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 25, 0},
    {2013, "MISC12", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 100, 0},
    {2014, "MISC2", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 1, 0},
    {2015, "MISC3", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 1},
    {2018, "MISC0", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 100},
    {2019, "MISC1", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 200},
    {2022, "INV", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2023, "MISC13", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 100, 0},
    {2024, "INS", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2025, "MISC14", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 0}, 0, 0},
    {2026, "MISC15", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2028, "MISC31", 1000, 16, 16, engineSolid, false, {0, 0, 0, 0}, 0, 0},
    {2035, "BARREL", 20, 10, 42, engineSolid | engineShootable, false, {0, 0, 0, 0}, 0, 0},
    {2045, "MISC16", 1000, 20, 16, engineSpecial | engineCountItem, false, {0, 0, 0, 0}, 0, 0},
    {2046, "MISC19", 1000, 20, 16, engineSpecial, false, {0, 0, 5, 0}, 0, 0},
    {2047, "MISC20", 1000, 20, 16, engineSpecial, false, {0, 0, 0, 20}, 0, 0},
    {2048, "MISC17", 1000, 20, 16, engineSpecial, false, {50, 0, 0, 0}, 0, 0},
    {2049, "MISC23", 1000, 20, 16, engineSpecial, false, {0, 20, 0, 0}, 0, 0},
    {3001, "TROOP", 60, 20, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3002, "SERGEANT", 150, 30, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3003, "BRUISER", 1000, 24, 64, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3004, "POSSESSED", 20, 20, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3005, "HEAD", 400, 31, 56, engineSolid | engineShootable | engineCountKill, false, {0, 0, 0, 0}, 0, 0},
    {3006, "SKULL", 100, 16, 56, engineSolid | engineShootable, false, {0, 0, 0, 0}, 0, 0},
};

// Finds the row for a type by halving the range of rows that could still hold it, which works only
// while engineThings is in ascending order of type. The result points into the static table, so it
// stays valid for the whole run and is not the caller's to free. Null means only that no row has
// this type: 11, a deathmatch start, gives null just as an unknown number does, and a caller that
// treats the two differently has to tell them apart itself.
const EngineThing *FindEngineThing(int16_t type)
{
    // From here on, a row with the wanted type, if there is one, lies between low and high, both
    // ends included. Each pass keeps this true while it narrows the range, so an empty range
    // proves that the type is missing.
    int low = 0;
    // The length comes from the table itself, so a new row is searched without a count to update.
    // The 118 rows give a last index of 117. The index is a signed int because high can fall below
    // zero: for type 1 the probes end at row 0, which holds 5, and high becomes -1, which ends the
    // loop. An unsigned index would wrap to a huge value there and the search would read outside
    // the table.
    int high = static_cast<int>(sizeof engineThings / sizeof engineThings[0]) - 1;
    // Equal ends still leave one row to test, so the comparison must include equality. Type 3004
    // shows it: the probes hit rows 58, 88, 103, 110, 114 and 116, after which low and high are
    // both 115, the very row wanted. With a plain less-than the search would stop there and report
    // the type as missing. As 118 is below 128, seven probes at most settle any search.
    while (low <= high) {
        // The division rounds down, so middle stays within low and high, and with two rows left it
        // picks the lower. The sum is at most 117 + 117, far from overflowing an int.
        int middle = (low + high) / 2;
        // An equal row ends the search at once. Types are unique in the table; if a type were
        // entered twice, the row returned would be whichever one a probe met first, not
        // necessarily the upper one.
        if (engineThings[middle].type == type)
            return &engineThings[middle];
        // Ascending order lets one comparison rule out middle and all rows on one side of it.
        // Leaving out middle itself, by the + 1 or - 1, makes the range shrink on each pass;
        // keeping it could repeat the same probe forever. A row placed out of order would be lost:
        // were 11 added after 3006, the first probe would meet a larger type and turn to the lower
        // half, away from it.
        if (engineThings[middle].type < type)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // Reached when low has passed high. For 11 the probes meet types 64, 34, 19, 12, 7, 9 and 10,
    // leaving low at 6 and high at 5, the gap between the rows of 10 and 12. A type above 3006
    // instead pushes low to 118, one past the last row, and a negative one brings high down to -1;
    // neither index is used to read a row, since the loop tests the range first.
    return nullptr;
}
