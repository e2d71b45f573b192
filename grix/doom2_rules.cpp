// SPDX-License-Identifier: GPL-2.0-or-later
// The loading rule and the sprites of the Doom II types in a Doom 1 level.
#include "grix/doom2_rules.h"
#include "grix/engine_things.h"
#include "things/things.h"
#include "wad/wad.h"

#include <cstring>

// The engine tests the type before the flags, so a monster that appears on
// no skill stops the loading too.
int32_t LoadedThings(const Thing *const *things, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (EndsDoom1Spawning(things[i]->type))
            return i;
    return count;
}

const char *Doom2Sprite(int16_t type)
{
    switch (type) {
    case 70:
        return "FCAN";
    case 72:
        return "KEEN";
    case 73:
        return "HDB1";
    case 74:
        return "HDB2";
    case 75:
        return "HDB3";
    case 76:
        return "HDB4";
    case 77:
        return "HDB5";
    case 78:
        return "HDB6";
    case 79:
        return "POB1";
    case 80:
        return "POB2";
    case 81:
        return "BRS1";
    case 82:
        return "SGN2";
    case 83:
        return "MEGA";
    case 85:
        return "TLMP";
    case 86:
        return "TLP2";
    default:
        return nullptr;
    }
}

// The engine gathers a sprite's frames from the lumps between the markers;
// a WAD may hold several such ranges.
SpriteLumps FindSpriteLumps(const LumpEntry *first, const char *sprite)
{
    SpriteLumps lumps{false, false};
    bool inside = false;
    for (const LumpEntry *entry = first; entry != nullptr; entry = NextLump(entry)) {
        if (strcmp(entry->name, "S_START") == 0 || strcmp(entry->name, "SS_START") == 0) {
            inside = true;
        } else if (strcmp(entry->name, "S_END") == 0 || strcmp(entry->name, "SS_END") == 0) {
            inside = false;
        } else if (inside) {
            lumps.any = true;
            if (sprite != nullptr && strncmp(entry->name, sprite, 4) == 0) {
                lumps.found = true;
                return lumps;
            }
        }
    }
    return lumps;
}
