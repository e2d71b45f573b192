// SPDX-License-Identifier: GPL-2.0-or-later
// Thing type names, marker colours and the shared fallback buffer.
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Checks the catalogue's two lookups by type number, the name and the marker colour, against a
// table of expected rows, then sweeps the remaining 16-bit values for colour alone. A second test
// keeps the pointer from one fallback lookup across later ones to show when its text changes. The
// last reads the starting type and angle without setting them, so it relies on nothing in the same
// process having changed them first.
struct TypeCase {
    int type;
    const char *name;
    int colour;
};

TEST(Catalogue, NamesAndColours)
{
    const TypeCase cases[] = {
        {1, "Player One Start", 2},  {2, "Player Two Start", 2},   {3, "Player Three Start", 2},
        {4, "Player Four Start", 2}, {5, "Blue Card", 15},         {6, "Yellow Card", 15},
        {7, "Spider Boss", 4},       {8, "Backpack", 15},          {9, "Sargeant", 4},
        {13, "Red Card", 15},        {16, "Cyber Demon", 15},      {17, "Energy Pack", 15},
        {48, "Technical Column", 15}, {58, "Spector", 4},          {2001, "Shotgun", 15},
        {2002, "Chaingun", 15},      {2003, "Rocket Launcher", 15}, {2004, "Plasma Gun", 15},
        {2005, "Chainsaw", 15},      {2006, "BFG9000", 15},        {2007, "Ammo Clip", 15},
        {2008, "Shells", 15},        {2010, "Rocket", 15},         {2011, "Stim Pack", 15},
        {2012, "Medical Kit", 15},   {2013, "Soul Sphere", 15},    {2014, "Health + 1", 15},
        {2015, "Armour + 1", 15},    {2018, "Green Armour + 100", 15},
        {2019, "Blue Armour + 200", 15}, {2022, "Invulnerability", 15},
        {2023, "Beserk Sphere", 15}, {2024, "Blur Sphere", 15},    {2025, "Radiation Suit", 15},
        {2026, "Computer Map", 15},  {2035, "Barrel", 15},         {2045, "Lite Amp. Goggles", 15},
        {2046, "Box of Rockets", 15}, {2047, "Energy Cell", 15},   {2048, "Box of Ammo", 15},
        {2049, "Box of Shells", 15}, {3001, "Imp", 4},             {3002, "Demon", 4},
        {3003, "Baron", 4},          {3004, "Trooper", 4},         {3005, "Cocademon", 4},
        {3006, "Lost Soul", 4},
        // Gaps, zero, negatives and extremes have the fallback name and white.
        {10, "Unknown <0010>", 15},  {11, "Unknown <0011>", 15},   {12, "Unknown <0012>", 15},
        {14, "Unknown <0014>", 15},  {15, "Unknown <0015>", 15},   {2009, "Unknown <2009>", 15},
        {2016, "Unknown <2016>", 15}, {2017, "Unknown <2017>", 15}, {2020, "Unknown <2020>", 15},
        {2021, "Unknown <2021>", 15}, {0, "Unknown <0000>", 15},   {-1, "Unknown <-001>", 15},
        {3000, "Unknown <3000>", 15}, {3007, "Unknown <3007>", 15}, {32767, "Unknown <32767>", 15},
        {-32768, "Unknown <-32768>", 15},
    };
    int named = 0;
    for (const TypeCase &c : cases) {
        // Loses nothing: the rows stay within -32768 to 32767, both ends included.
        int16_t type = static_cast<int16_t>(c.type);
        // Compared at once, since the next unknown type overwrites the text. The number is padded
        // to four characters, sign included, so -1 gives -001, while 32767 is not cut.
        EXPECT_STREQ(ThingTypeName(type), c.name) << c.type;
        EXPECT_EQ(ThingMarkerColour(type), c.colour) << c.type;
        // rfind from position 0 matches only at the start, so this adds 1 for a row with a real
        // name and 0 for a fallback.
        named += std::string(c.name).rfind("Unknown", 0) != 0;
    }
    // Catches a named row dropped from the table, which the loop alone would not notice.
    EXPECT_EQ(named, 47);
    // Every other type is white.
    for (int type = -32768; type <= 32767; ++type) {
        bool listed = false;
        for (const TypeCase &c : cases)
            listed = listed || c.type == type;
        if (!listed) {
            // ASSERT stops at the first wrong colour rather than reporting up to 65473 of them.
            ASSERT_EQ(ThingMarkerColour(static_cast<int16_t>(type)), 15) << type;
        }
    }
}

TEST(Catalogue, FallbackNamesShareOneBuffer)
{
    const char *first = ThingTypeName(10);
    const char *second = ThingTypeName(2009);
    // Compares addresses, not text.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Unknown <2009>");
    // A type with a name of its own leaves the buffer alone, so the text for 2009 survives.
    ThingTypeName(3004);
    EXPECT_STREQ(first, "Unknown <2009>");
}

TEST(Catalogue, DefaultsAtStart)
{
    EXPECT_EQ(defaultType, 3004);
    EXPECT_EQ(defaultAngle, 270);
}

}  // namespace
