// SPDX-License-Identifier: GPL-2.0-or-later
// The statistics per skill of CHECK_THINGS: what the things of each skill
// add up to in single player and co-operative games.
#include "grix/engine_things.h"
#include "grix/thing_check.h"
#include "things/things.h"

// Damage per unit of ammunition in halves, averaged over the engine's random
// rolls: a bullet 10, a shell 70 (7 pellets), a rocket 90 on a direct hit and
// the 128 of its blast that the thing it hits takes, a cell 22.5 (plasma).
static const int64_t damageHalves[ammoKinds] = {20, 140, 436, 45};

// The skill bit the engine tests on a skill from 1 to 5.
static uint16_t SkillBit(int skill)
{
    return skill <= 2 ? 1 : skill == 3 ? 2 : 4;
}

static void AddToTotals(SkillTotals &totals, const Thing *thing, int skill)
{
    ++totals.things;
    const EngineThing *engine = FindEngineThing(thing->type);
    if (engine == nullptr)
        return;
    if ((engine->flags & engineCountKill) != 0) {
        ++totals.kills;
        totals.monsterHealth += engine->spawnHealth;
    }
    if ((engine->flags & engineCountItem) != 0)
        ++totals.items;
    int64_t factor = skill == 1 || skill == 5 ? 2 : 1;
    for (int kind = 0; kind < ammoKinds; ++kind) {
        int64_t amount = engine->ammo[kind] * factor;
        totals.ammo[kind] += amount;
        totals.ammoDamageHalves += amount * damageHalves[kind];
    }
    totals.health += engine->healthGiven;
    totals.armour += engine->armourGiven;
}

void AddUpSkills(const Thing *const *things, int32_t count, SkillTotals *singleTotals, SkillTotals *coopTotals)
{
    for (int skill = 1; skill <= 5; ++skill) {
        SkillTotals &single = singleTotals[skill - 1];
        SkillTotals &coop = coopTotals[skill - 1];
        single = SkillTotals{};
        coop = SkillTotals{};
        uint16_t bit = SkillBit(skill);
        for (int32_t i = 0; i < count; ++i) {
            const Thing *thing = things[i];
            uint16_t when = static_cast<uint16_t>(thing->when);
            if (thing->type <= 0 || IsStart(thing->type) || (when & bit) == 0)
                continue;
            AddToTotals(coop, thing, skill);
            if ((when & multiplayerOnly) == 0)
                AddToTotals(single, thing, skill);
        }
    }
}
