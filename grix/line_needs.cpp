// SPDX-License-Identifier: GPL-2.0-or-later
// Which keys and teleport destinations a level's things provide on each
// skill and game mode, for the linedefs that need them.
#include "grix/line_needs.h"
#include "base/errors.h"
#include "grix/movement.h"
#include "things/things.h"
#include "wad/level_map.h"
#include "grix/engine_things.h"

#include <algorithm>
#include <cstdio>

constexpr uint16_t gamesPlayed = 0x3F;   // single player and co-operative, every skill
constexpr int16_t destinationType = 14;
constexpr int32_t tagCount = 65536;

const char *KeyColourName(int colour)
{
    return colour == keyBlue ? "blue" : colour == keyYellow ? "yellow" : "red";
}

int LockColour(uint16_t special, bool &door)
{
    door = true;
    switch (special) {
    case 26:
    case 32:
        return keyBlue;
    case 27:
    case 34:
        return keyYellow;
    case 28:
    case 33:
        return keyRed;
    default:
        break;
    }
    door = false;
    switch (special) {
    case 99:
    case 133:
        return keyBlue;
    case 134:
    case 135:
        return keyRed;
    case 136:
    case 137:
        return keyYellow;
    default:
        return -1;
    }
}

bool IsTeleporter(uint16_t special)
{
    return special == 39 || special == 97 || special == 125 || special == 126;
}

// Cards and skulls of one colour open the same locks.
static int KeyColourOf(int16_t type)
{
    switch (type) {
    case 5:
    case 40:
        return keyBlue;
    case 6:
    case 39:
        return keyYellow;
    case 13:
    case 38:
        return keyRed;
    default:
        return -1;
    }
}

void FindKeyGames(const Thing *const *things, int32_t count, uint16_t keyGames[keyColours])
{
    std::fill(keyGames, keyGames + keyColours, uint16_t{0});
    for (int32_t i = 0; i < count; ++i) {
        int colour = KeyColourOf(things[i]->type);
        if (colour >= 0)
            keyGames[colour] |= Appearances(things[i]) & gamesPlayed;
    }
}

// The engine looks for a destination among the things whose centre lies in
// a sector of the line's tag, untagged sectors for a line of tag 0 too.
uint16_t *FindDestinationGames(const Thing *const *things, int32_t count)
{
    uint16_t *games = static_cast<uint16_t *>(MustAlloc(sizeof(uint16_t) * tagCount));
    std::fill(games, games + tagCount, uint16_t{0});
    for (int32_t i = 0; i < count; ++i) {
        if (things[i]->type != destinationType)
            continue;
        int32_t sector = SectorAt(things[i]->x, things[i]->y);
        if (sector >= 0)
            games[levelMap.sectorTag[sector]] |= Appearances(things[i]) & gamesPlayed;
    }
    return games;
}

// The skill classes of one mode: bit 0 skills 1 and 2, bit 1 skill 3, bit 2
// skills 4 and 5.
static const char *SkillWords(unsigned classes)
{
    switch (classes) {
    case 1:
        return "skills 1 and 2";
    case 2:
        return "skill 3";
    case 3:
        return "skills 1 to 3";
    case 4:
        return "skills 4 and 5";
    case 5:
        return "skills 1, 2, 4 and 5";
    case 6:
        return "skills 3 to 5";
    default:
        return "skills 1 to 5";
    }
}

void DescribeGames(uint16_t games, char *text, size_t size)
{
    unsigned single = games & 7u, coop = (games >> 3) & 7u;
    if (single == coop)
        snprintf(text, size, "on %s in single player and co-operative play", SkillWords(single));
    else if (coop == 0)
        snprintf(text, size, "on %s in single player", SkillWords(single));
    else if (single == 0)
        snprintf(text, size, "on %s in co-operative play", SkillWords(coop));
    else
        snprintf(text, size, "on %s in single player and %s in co-operative play", SkillWords(single),
                 SkillWords(coop));
}
