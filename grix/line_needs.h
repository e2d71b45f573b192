// SPDX-License-Identifier: GPL-2.0-or-later
// The linedefs that need a thing to work: locked doors and switches need a
// key of their colour, teleporters a destination in a sector of their tag;
// and the words for the games in which one is missing.
#ifndef MOLV_GRIX_LINE_NEEDS_H
#define MOLV_GRIX_LINE_NEEDS_H

#include <cstddef>
#include <cstdint>

struct Thing;

enum KeyColour { keyBlue, keyYellow, keyRed, keyColours };

// The name of a colour: "blue", "yellow", "red".
const char *KeyColourName(int colour);

// The colour of key a special opens with, or -1 when it needs none; door
// tells a door from a switch.
int LockColour(uint16_t special, bool &door);

// Whether a special sends what crosses it to a teleport destination.
bool IsTeleporter(uint16_t special);

// The games (single player and co-operative, every skill) in which a key of
// each colour appears, from the things of the level as loaded.
void FindKeyGames(const Thing *const *things, int32_t count, uint16_t keyGames[keyColours]);

// The games in which a teleport destination stands in a sector of each tag:
// 65536 entries, filled from the things of the level as loaded. Needs the
// line grids for the sectors of the destinations.
uint16_t *FindDestinationGames(const Thing *const *things, int32_t count);

// The games of the mask (the bits of single player and co-operative play) in
// words: "on skills 1 to 5 in single player and co-operative play". Cannot
// fail.
void DescribeGames(uint16_t games, char *text, size_t size);

#endif
