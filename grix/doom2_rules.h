// SPDX-License-Identifier: GPL-2.0-or-later
// What the engine does with Doom II types in a Doom 1 level: where it stops
// loading the things, and which sprites it needs to draw the others.
#ifndef MOLV_GRIX_DOOM2_RULES_H
#define MOLV_GRIX_DOOM2_RULES_H

#include <cstdint>

struct LumpEntry;
struct Thing;

// The number of things a Doom 1 level loads: those before its first Doom II
// monster, or all of them.
int32_t LoadedThings(const Thing *const *things, int32_t count);

// The four letters of the sprite a Doom II type is drawn with, or none for a
// type that needs none (87 is never drawn, the monsters never load).
const char *Doom2Sprite(int16_t type);

// What the WAD's directory holds between S_START and S_END or SS_START and
// SS_END: whether any lump, and whether one whose name begins with the
// sprite's letters.
struct SpriteLumps {
    bool any;
    bool found;
};

SpriteLumps FindSpriteLumps(const LumpEntry *first, const char *sprite);

#endif
