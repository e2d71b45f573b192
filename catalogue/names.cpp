// SPDX-License-Identifier: GPL-2.0-or-later
// Names and marker colours of the thing types the editor knows.
#include "catalogue/catalogue.h"

#include <cstdio>

int16_t defaultType = 3004;
int16_t defaultAngle = 270;

struct ThingTypeEntry {
    int16_t type;
    const char *name;
};

// The names keep their historical spellings: they are what users of the tool
// suite have always seen in the panel.
// clang-format off
static const ThingTypeEntry thingTypes[] = {
    {1, "Player One Start"},   {2, "Player Two Start"},   {3, "Player Three Start"},
    {4, "Player Four Start"},  {5, "Blue Card"},          {6, "Yellow Card"},
    {7, "Spider Boss"},        {8, "Backpack"},           {9, "Sargeant"},
    {13, "Red Card"},          {16, "Cyber Demon"},       {17, "Energy Pack"},
    {48, "Technical Column"},  {58, "Spector"},           {2001, "Shotgun"},
    {2002, "Chaingun"},        {2003, "Rocket Launcher"}, {2004, "Plasma Gun"},
    {2005, "Chainsaw"},        {2006, "BFG9000"},         {2007, "Ammo Clip"},
    {2008, "Shells"},          {2010, "Rocket"},          {2011, "Stim Pack"},
    {2012, "Medical Kit"},     {2013, "Soul Sphere"},     {2014, "Health + 1"},
    {2015, "Armour + 1"},      {2018, "Green Armour + 100"}, {2019, "Blue Armour + 200"},
    {2022, "Invulnerability"}, {2023, "Beserk Sphere"},   {2024, "Blur Sphere"},
    {2025, "Radiation Suit"},  {2026, "Computer Map"},    {2035, "Barrel"},
    {2045, "Lite Amp. Goggles"}, {2046, "Box of Rockets"}, {2047, "Energy Cell"},
    {2048, "Box of Ammo"},     {2049, "Box of Shells"},   {3001, "Imp"},
    {3002, "Demon"},           {3003, "Baron"},           {3004, "Trooper"},
    {3005, "Cocademon"},       {3006, "Lost Soul"},
};
// clang-format on

// Holds the fallback name of the latest type without an entry; "Unknown
// <-32768>" is the longest.
static char fallbackName[24];

const char *FindThingTypeName(int16_t type)
{
    for (const ThingTypeEntry &entry : thingTypes)
        if (entry.type == type)
            return entry.name;
    return nullptr;
}

const char *ThingTypeName(int16_t type)
{
    if (const char *name = FindThingTypeName(type))
        return name;
    snprintf(fallbackName, sizeof fallbackName, "Unknown <%04d>", type);
    return fallbackName;
}

int ThingMarkerColour(int16_t type)
{
    if (type >= 1 && type <= 4)
        return 2;   // player starts
    if (type == 7 || type == 9 || type == 58 || (type >= 3001 && type <= 3006))
        return 4;   // monsters; the Cyber Demon (16) has always been white
    return 15;
}
