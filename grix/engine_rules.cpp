// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's rules for the things of a level: which games each appears
// in, which block movement and which end a Doom 1 game's spawning.
#include "grix/engine_things.h"
#include "things/things.h"

bool IsPlayerStart(int16_t type)
{
    return type >= 1 && type <= 4;
}

bool IsStart(int16_t type)
{
    return IsPlayerStart(type) || type == deathmatchStartType;
}

// The games a thing appears in: bit 3 * mode + class, where the classes are
// the skill bits (skills 1 and 2, skill 3, skills 4 and 5) and the modes
// single player, co-operative and deathmatch. The engine places player 1 in
// single player and every player at their start in a co-operative game; in
// deathmatch the players start at deathmatch starts instead.
enum GameMode { modeSingle, modeCoop, modeDeathmatch };

static uint16_t InMode(uint16_t skills, GameMode mode)
{
    return static_cast<uint16_t>(skills << (3 * mode));
}

uint16_t Appearances(const Thing *thing)
{
    int16_t type = thing->type;
    if (type <= 0)
        return 0;
    if (type == 1)
        return InMode(skillBits, modeSingle) | InMode(skillBits, modeCoop);
    if (IsPlayerStart(type))
        return InMode(skillBits, modeCoop);
    if (type == deathmatchStartType)
        return InMode(skillBits, modeDeathmatch);
    uint16_t when = static_cast<uint16_t>(thing->when);
    uint16_t skills = when & skillBits;
    uint16_t games = InMode(skills, modeCoop);
    if ((when & multiplayerOnly) == 0)
        games |= InMode(skills, modeSingle);
    const EngineThing *engine = FindEngineThing(type);
    if (engine == nullptr || (engine->flags & engineNotDeathmatch) == 0)
        games |= InMode(skills, modeDeathmatch);
    return games;
}

int32_t SolidRadius(int16_t type)
{
    if (IsStart(type))
        return playerRadius;
    const EngineThing *engine = FindEngineThing(type);
    return engine != nullptr && (engine->flags & engineSolid) != 0 ? engine->radius : 0;
}

// The Doom II monsters.
bool EndsDoom1Spawning(int16_t type)
{
    switch (type) {
    case 64:
    case 65:
    case 66:
    case 67:
    case 68:
    case 69:
    case 71:
    case 84:
    case 88:
    case 89:
        return true;
    default:
        return false;
    }
}
