// SPDX-License-Identifier: GPL-2.0-or-later
// Thing catalogue: display names and marker colours of DOOM thing types, and
// the keyboard menus that choose the type of new things.
#ifndef MOLV_CATALOGUE_H
#define MOLV_CATALOGUE_H

#include <cstdint>

// The type and the angle (degrees) that every inserted thing receives.
// defaultType is changed only by PickDefaultType, defaultAngle only by the A
// key of the editing loop; the map view's status panel shows both.
extern int16_t defaultType;
extern int16_t defaultAngle;

// Name of a type that has an entry, or none.
const char *FindThingTypeName(int16_t type);
// Name of a type. For a type without an entry the text is one shared buffer,
// overwritten by the next such call.
const char *ThingTypeName(int16_t type);
// Palette index of a type's marker: 2 green, 4 red or 15 white.
int ThingMarkerColour(int16_t type);

// Draws the class menus over the screen and may change defaultType.
void PickDefaultType();

#endif
