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
    // Walk to the link that points at the thing and bypass it; the links
    // before it are only read. A thing not in the list changes nothing.
    Thing *previous = nullptr;
    Thing **link = &thingList.head;
    while (*link != nullptr && *link != thing) {
        previous = *link;
        link = &previous->next;
    }
    if (*link == nullptr)
        return;
    *link = thing->next;
    if (thingList.tail == thing)
        thingList.tail = previous;
}

void DiscardThings()
{
    thingList.head = nullptr;
    thingList.tail = nullptr;
}
