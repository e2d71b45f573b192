// SPDX-License-Identifier: GPL-2.0-or-later
// The default-type picker: four class menus and the value entry.
#include "catalogue/catalogue.h"
#include "platform/platform.h"

#include <cstdint>

// Key code of a menu entry: '1' to '9', then 'A' to 'G' (either case).
static int MenuSlot(int character)
{
    if (character >= '1' && character <= '9')
        return character - '1';
    if (character >= 'A' && character <= 'G')
        return 9 + character - 'A';
    if (character >= 'a' && character <= 'g')
        return 9 + character - 'a';
    return -1;
}

struct TypeMenu {
    const char *lines[4];
    int16_t types[16];   // by slot; 0 marks a key the menu refuses
};

// To add an entry: put its label into a menu line and its type at the slot of
// its key.
// clang-format off
static const TypeMenu typeMenus[4] = {
    {{"Enemy Type: 1-Trooper 2-Sargeant 3-Imp       4-Demon      5-Spector",
      "            6-Baron   7-LostSoul 8-CocaDemon 9-SpiderBoss A-CyberDemon"},
     {3004, 9, 3001, 3002, 58, 3003, 3006, 3005, 7, 16}},
    {{"Bonus Type: 1-Shotgun 2-ChainSaw  3-ChainGun   4-Launcher   5-PlasmaGun",
      "            6-BFG900  7-AmmoClip  8-AmmoBox    9-Shells     A-ShellBox",
      "            B-Rockets C-RocketBox D-EnergyCell E-EnergyPack F-BackPack"},
     {2001, 2005, 2002, 2003, 2004, 2006, 2007, 2048, 2008, 2049, 2010, 2046, 2047, 17, 8}},
    {{"Bonus Type: 1-BlueCard  2-YellowCard 3-RedCard    4-Armour+1 5-Health+1",
      "            6-BlueArmor 7-GreenArmor 8-SoulSphere 9-StimPack A-MedKit",
      "            B-RadSuit   C-CompMap    D-BlurSphere E-Beserk   F-Invuln.",
      "            G-LiteAmp"},
     {5, 6, 13, 2015, 2014, 2019, 2018, 2013, 2011, 2012, 2025, 2026, 2024, 2023, 2022, 2045}},
    {{"Bonus Type: 1-Barrel 2-TechColumn"}, {2035, 48}},
};
// clang-format on

// A close request ends each menu, with the type as it was before the T; the
// editing loop then asks whether to quit.
static void EnterValue()
{
    int16_t previous = defaultType;
    defaultType = 0;
    outtextxy(20, 20, "Enter a 4 digit value: ");
    for (int i = 0; i < 4; ++i) {
        defaultType = static_cast<int16_t>(defaultType * 10);
        int character = ReadKey() & 0xFF;
        if (windowCloseRequested) {
            defaultType = previous;
            return;
        }
        if (character < '0' || character > '9') {
            Beep();
            return;
        }
        defaultType = static_cast<int16_t>(defaultType + (character - '0'));
        char digit[2] = {static_cast<char>(character), '\0'};
        outtextxy(300 + 8 * i, 20, digit);
    }
}

void PickDefaultType()
{
    outtextxy(20, 10, "General Type Class: 1-Enemy  2-Weapons  3-Bonus  4-Decoration  5-Value");
    int character = ReadKey() & 0xFF;
    if (windowCloseRequested)
        return;
    if (character == '5') {
        EnterValue();
        return;
    }
    if (character < '1' || character > '4') {
        Beep();
        return;
    }
    const TypeMenu &menu = typeMenus[character - '1'];
    for (int i = 0; i < 4 && menu.lines[i] != nullptr; ++i)
        outtextxy(20, 20 + 10 * i, menu.lines[i]);
    int slot = MenuSlot(ReadKey() & 0xFF);
    if (windowCloseRequested)
        return;
    if (slot < 0 || menu.types[slot] == 0) {
        Beep();
        return;
    }
    defaultType = menu.types[slot];
}
