// SPDX-License-Identifier: GPL-2.0-or-later
// The thing list: append, remove and discard. None of them counts.
#include "things/things.h"

ThingList thingList = {nullptr, nullptr, 0};

void AppendThing(Thing *thing)
{
    thing->next = nullptr;
    if (thingList.tail != nullptr)
        thingList.tail->next = thing;
    else
        thingList.head = thing;
    thingList.tail = thing;
}

void RemoveThing(Thing *thing)
{
    Thing *walk = thingList.head;
    thingList.head = nullptr;
    thingList.tail = nullptr;
    while (walk != nullptr) {
        Thing *following = walk->next;
        if (walk != thing)
            AppendThing(walk);
        walk = following;
    }
}

void DiscardThings()
{
    thingList.head = nullptr;
    thingList.tail = nullptr;
}
