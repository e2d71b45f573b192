// SPDX-License-Identifier: GPL-2.0-or-later
// The window's key translation: SDL scancodes (numbered as in the USB HID
// usage table) with modifiers to the BIOS values the program reads.
#include "platform/common/keyboard.h"
#include "platform/sdl/key_table.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    int scancode;
    unsigned modifiers;
    uint16_t expected;
    const char *what;
};

constexpr unsigned none = 0;
constexpr unsigned shift = keyShift;
constexpr unsigned ctrl = keyCtrl;
constexpr unsigned alt = keyAlt;
constexpr unsigned caps = keyCapsLock;
constexpr unsigned num = keyNumLock;

TEST(KeyTable, KeysGiveTheirBiosValues)
{
    const KeyCase cases[] = {
        // Letters, with Shift, Caps Lock, Ctrl and Alt (Q is 20, A 4, Z 29, E 8, Y 28)
        {20, none, 0x1071, "q"}, {20, shift, 0x1051, "Shift q"}, {20, caps, 0x1051, "Caps q"},
        {20, caps | shift, 0x1071, "Caps Shift q"}, {20, ctrl, 0x1011, "Ctrl q"}, {20, alt, 0x1000, "Alt q"},
        {20, num, 0x1071, "q with Num Lock"}, {4, none, 0x1E61, "a"}, {29, shift, 0x2C5A, "Z"},
        {8, none, 0x1265, "e"}, {28, shift, 0x1559, "Y"}, {4, ctrl | shift, 0x1E01, "Ctrl A"},
        // The digit row (1 is 30, 2 is 31, 6 is 35, 0 is 39), - (45) and = (46)
        {30, none, 0x0231, "1"}, {39, none, 0x0B30, "0"}, {30, shift, 0x0221, "!"}, {31, shift, 0x0340, "@"},
        {31, ctrl, 0x0300, "Ctrl 2"}, {35, ctrl, 0x071E, "Ctrl 6"}, {30, alt, 0x7800, "Alt 1"},
        {39, alt, 0x8100, "Alt 0"}, {45, none, 0x0C2D, "-"}, {45, shift, 0x0C5F, "_"},
        {46, none, 0x0D3D, "="}, {46, shift, 0x0D2B, "+"}, {46, alt, 0x8300, "Alt ="},
        // Space (44), Enter (40), Esc (41), Backspace (42), Tab (43)
        {44, none, 0x3920, "space"}, {44, shift, 0x3920, "Shift space"}, {40, none, 0x1C0D, "Enter"},
        {40, ctrl, 0x1C0A, "Ctrl Enter"}, {41, none, 0x011B, "Esc"}, {42, none, 0x0E08, "Backspace"},
        {42, ctrl, 0x0E7F, "Ctrl Backspace"}, {43, none, 0x0F09, "Tab"}, {43, shift, 0x0F00, "Shift Tab"},
        // Punctuation: [ (47), \ (49), ; (51), ' (52), ` (53), , (54), . (55), / (56)
        {47, none, 0x1A5B, "["}, {47, ctrl, 0x1A1B, "Ctrl ["}, {49, shift, 0x2B7C, "|"},
        {51, shift, 0x273A, ":"}, {52, shift, 0x2822, "\""}, {53, none, 0x2960, "`"}, {54, shift, 0x333C, "<"},
        {55, none, 0x342E, "."}, {56, shift, 0x353F, "?"},
        // Function keys: F1 (58), F10 (67); F11 (68) has no basic BIOS value
        {58, none, 0x3B00, "F1"}, {67, none, 0x4400, "F10"}, {58, shift, 0x5400, "Shift F1"},
        {58, ctrl, 0x5E00, "Ctrl F1"}, {67, alt, 0x7100, "Alt F10"}, {68, none, 0, "F11"},
        // The grey block, the same with Num Lock: Ins 73, Home 74, PgUp 75, Del 76, End 77, PgDn 78,
        // Right 79, Left 80, Down 81, Up 82
        {82, none, 0x4800, "Up"}, {81, none, 0x5000, "Down"}, {80, none, 0x4B00, "Left"},
        {79, none, 0x4D00, "Right"}, {73, none, 0x5200, "Ins"}, {76, none, 0x5300, "Del"},
        {74, none, 0x4700, "Home"}, {77, none, 0x4F00, "End"}, {75, none, 0x4900, "PgUp"},
        {78, none, 0x5100, "PgDn"}, {82, num, 0x4800, "Up with Num Lock"}, {82, shift, 0x4800, "Shift Up"},
        {73, num | shift, 0x5200, "Shift Ins with Num Lock"}, {80, ctrl, 0x7300, "Ctrl Left"},
        {74, ctrl, 0x7700, "Ctrl Home"},
        // The keypad with Num Lock on: KP1 89 ... KP9 97, KP0 98, KP. 99
        {96, num, 0x4838, "KP8"}, {90, num, 0x5032, "KP2"}, {92, num, 0x4B34, "KP4"}, {94, num, 0x4D36, "KP6"},
        {98, num, 0x5230, "KP0"}, {99, num, 0x532E, "KP."}, {93, num, 0x4C35, "KP5"}, {89, num, 0x4F31, "KP1"},
        // ... and off, or Shift held with it on
        {96, none, 0x4800, "KP8 as Up"}, {98, none, 0x5200, "KP0 as Ins"}, {99, none, 0x5300, "KP. as Del"},
        {95, none, 0x4700, "KP7 as Home"}, {96, num | shift, 0x4800, "Shift KP8"}, {96, shift, 0x4838, "Shift KP8 without Num Lock"},
        {93, none, 0, "KP5 without Num Lock"}, {96, alt | num, 0, "Alt KP8"},
        // Keypad operators: / 84, * 85, - 86, + 87, Enter 88
        {87, none, 0x4E2B, "KP+"}, {86, none, 0x4A2D, "KP-"}, {88, none, 0x1C0D, "KP Enter"},
        {88, num, 0x1C0D, "KP Enter with Num Lock"}, {85, none, 0x372A, "KP*"}, {84, none, 0x352F, "KP/"},
        {84, shift, 0x352F, "Shift KP/"},
        // Modifiers and locks alone give nothing: Caps Lock 57, Num Lock 83, Shift 225, Ctrl 224, Alt 226
        {57, none, 0, "Caps Lock"}, {83, none, 0, "Num Lock"}, {225, none, 0, "Shift"}, {224, none, 0, "Ctrl"},
        {226, none, 0, "Alt"}, {0, none, 0, "unknown"}, {-1, none, 0, "below the table"},
        {100000, none, 0, "beyond the table"},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(BiosKeyFor(c.scancode, c.modifiers), c.expected) << c.what;
}

TEST(KeyTable, CharactersTypedOnAUsKeyboard)
{
    struct CharacterCase {
        char c;
        uint16_t expected;
    };
    const CharacterCase cases[] = {
        {'q', 0x1071}, {'Q', 0x1051}, {'1', 0x0231}, {'+', 0x0D2B}, {'-', 0x0C2D}, {'*', 0x092A},
        {'~', 0x297E}, {' ', 0x3920}, {'y', 0x1579}, {'\\', 0x2B5C}, {'\0', 0}, {'\x80', 0},
    };
    for (const CharacterCase &c : cases)
        EXPECT_EQ(BiosKeyForCharacter(c.c), c.expected) << c.c;
    // Every printable character is on the keyboard and comes back as itself.
    for (int c = 0x21; c < 0x7F; ++c) {
        uint16_t key = BiosKeyForCharacter(static_cast<char>(c));
        EXPECT_EQ(key & 0xFF, c);
        EXPECT_NE(key >> 8, 0);
    }
}

}  // namespace

namespace {

// A key for which the layout typed text takes the layout's character under
// its own scan code; keys that type no text, the keypad and left Alt keep
// their US values.
TEST(KeyTable, TextFromTheLayoutGivesTheCharacter)
{
    struct TextCase {
        int scancode;
        unsigned modifiers;
        bool leftAlt;
        const char *text;
        uint16_t expected;
        const char *what;
    };
    const TextCase cases[] = {
        {20, 0, false, "a", 0x1061, "French A on the US Q key"},
        {4, 0, false, "q", 0x1E71, "French Q on the US A key"},
        {30, keyShift, false, "1", 0x0231, "French Shift and the 1 key"},
        {31, 0, false, "\xc3\xa9", 0x0300, "French e acute: no ASCII character"},
        {35, 0, false, "-", 0x072D, "French minus on the 6 key"},
        {48, 0, false, "+", 0x1B2B, "German plus on the US ] key"},
        {29, 0, false, "y", 0x2C79, "German Y on the US Z key"},
        {20, keyAlt, false, "@", 0x1040, "German AltGr Q"},
        {4, keyAlt, true, "a", 0x1E00, "left Alt A stays Alt A"},
        {44, 0, false, " ", 0x3920, "space"},
        {96, keyNumLock, false, "8", 0x4838, "keypad 8 stays keypad 8"},
        {86, 0, false, "-", 0x4A2D, "keypad minus"},
        {41, 0, false, "", 0x011B, "Esc types no text"},
        {58, 0, false, "", 0x3B00, "F1 types no text"},
        {82, 0, false, "", 0x4800, "Up types no text"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(BiosKeyWithText(c.scancode, c.modifiers, c.leftAlt, c.text), c.expected) << c.what;
}

}  // namespace
