// SPDX-License-Identifier: GPL-2.0-or-later
// The US layout by PC scan code and the BIOS values of keystrokes.
#include "platform/common/keyboard.h"
#include "platform/platform.h"

bool windowCloseRequested = false;
bool pointerWanted = false;
PointerAction pointerAction = {pointerNone, 0, 0, 0};

struct LayoutKey {
    char plain;
    char shifted;
};

// Characters of the US layout by scan code; 0 where the key types none.
// Keypad rows hold the keypad's own character.
// clang-format off
static const LayoutKey usLayout[0x59] = {
    // 0x00 to 0x0F: Esc, the digit row, Backspace, Tab
    {0, 0}, {0x1B, 0x1B}, {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'}, {'6', '^'},
    {'7', '&'}, {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'}, {'=', '+'}, {0x08, 0x08}, {0x09, 0},
    // 0x10 to 0x1F: the top letter row, Enter, Ctrl, A S
    {'q', 'Q'}, {'w', 'W'}, {'e', 'E'}, {'r', 'R'}, {'t', 'T'}, {'y', 'Y'}, {'u', 'U'}, {'i', 'I'},
    {'o', 'O'}, {'p', 'P'}, {'[', '{'}, {']', '}'}, {0x0D, 0x0D}, {0, 0}, {'a', 'A'}, {'s', 'S'},
    // 0x20 to 0x2F: the home row, left Shift, backslash, Z X C V
    {'d', 'D'}, {'f', 'F'}, {'g', 'G'}, {'h', 'H'}, {'j', 'J'}, {'k', 'K'}, {'l', 'L'}, {';', ':'},
    {'\'', '"'}, {'`', '~'}, {0, 0}, {'\\', '|'}, {'z', 'Z'}, {'x', 'X'}, {'c', 'C'}, {'v', 'V'},
    // 0x30 to 0x3F: the bottom row, right Shift, keypad *, Alt, space, Caps Lock, F1 to F5
    {'b', 'B'}, {'n', 'N'}, {'m', 'M'}, {',', '<'}, {'.', '>'}, {'/', '?'}, {0, 0}, {'*', '*'},
    {0, 0}, {' ', ' '}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    // 0x40 to 0x4F: F6 to F10, Num Lock, Scroll Lock, keypad 7 8 9 - 4 5 6 + 1
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {'7', '7'},
    {'8', '8'}, {'9', '9'}, {'-', '-'}, {'4', '4'}, {'5', '5'}, {'6', '6'}, {'+', '+'}, {'1', '1'},
    // 0x50 to 0x58: keypad 2 3 0 ., the 102nd key, F11, F12
    {'2', '2'}, {'3', '3'}, {'0', '0'}, {'.', '.'}, {0, 0}, {0, 0}, {'\\', '|'}, {0, 0}, {0, 0},
};
// clang-format on

static uint16_t Keystroke(int scanCode, int character)
{
    return static_cast<uint16_t>((scanCode << 8) | (character & 0xFF));
}

// Ctrl with a cursor key; 0 where only the extended read has a value.
static uint16_t CtrlCursor(int scanCode)
{
    switch (scanCode) {
    case 0x47:
        return Keystroke(0x77, 0);   // Home
    case 0x4F:
        return Keystroke(0x75, 0);   // End
    case 0x49:
        return Keystroke(0x84, 0);   // PgUp
    case 0x51:
        return Keystroke(0x76, 0);   // PgDn
    case 0x4B:
        return Keystroke(0x73, 0);   // Left
    case 0x4D:
        return Keystroke(0x74, 0);   // Right
    default:
        return 0;
    }
}

// Ctrl with a typewriter key that is no letter.
static uint16_t CtrlSymbol(int scanCode)
{
    switch (scanCode) {
    case 0x01:
        return Keystroke(0x01, 0x1B);   // Esc
    case 0x03:
        return Keystroke(0x03, 0x00);   // 2: NUL
    case 0x07:
        return Keystroke(0x07, 0x1E);   // 6: RS
    case 0x0C:
        return Keystroke(0x0C, 0x1F);   // -: US
    case 0x0E:
        return Keystroke(0x0E, 0x7F);   // Backspace: DEL
    case 0x1A:
        return Keystroke(0x1A, 0x1B);   // [: ESC
    case 0x1B:
        return Keystroke(0x1B, 0x1D);   // ]: GS
    case 0x1C:
        return Keystroke(0x1C, 0x0A);   // Enter: line feed
    case 0x2B:
        return Keystroke(0x2B, 0x1C);   // backslash: FS
    case 0x39:
        return Keystroke(0x39, 0x20);   // space
    default:
        return 0;
    }
}

static uint16_t FunctionKey(int scanCode, unsigned modifiers)
{
    // F1 to F10 only: F11 and F12 exist for the extended read alone.
    if (scanCode < 0x3B || scanCode > 0x44)
        return 0;
    int n = scanCode - 0x3B;
    if (modifiers & keyAlt)
        return Keystroke(0x68 + n, 0);
    if (modifiers & keyCtrl)
        return Keystroke(0x5E + n, 0);
    if (modifiers & keyShift)
        return Keystroke(0x54 + n, 0);
    return Keystroke(scanCode, 0);
}

static uint16_t TypewriterKey(int scanCode, unsigned modifiers)
{
    const LayoutKey &key = usLayout[scanCode];
    bool letter = key.plain >= 'a' && key.plain <= 'z';
    if (modifiers & keyAlt) {
        if (letter)
            return Keystroke(scanCode, 0);
        if (scanCode >= 0x02 && scanCode <= 0x0D)   // Alt with 1 to 0, - and =
            return Keystroke(scanCode + 0x76, 0);
        if (scanCode == 0x39)
            return Keystroke(0x39, ' ');
        return 0;
    }
    if (modifiers & keyCtrl)
        return letter ? Keystroke(scanCode, key.plain - 'a' + 1) : CtrlSymbol(scanCode);
    bool shift = (modifiers & keyShift) != 0;
    if (letter && (modifiers & keyCapsLock))
        shift = !shift;
    char character = shift ? key.shifted : key.plain;
    if (character == 0 && scanCode != 0x0F)   // Shift+Tab is the one keystroke with no character
        return 0;
    return Keystroke(scanCode, character);
}

uint16_t BiosKeystroke(int scanCode, int kind, unsigned modifiers)
{
    if (scanCode <= 0 || scanCode >= static_cast<int>(sizeof usLayout / sizeof usLayout[0]))
        return 0;
    switch (kind) {
    case keyTypewriter:
        return TypewriterKey(scanCode, modifiers);
    case keyFunction:
        return FunctionKey(scanCode, modifiers);
    case keyGrey:
        if (modifiers & keyAlt)
            return 0;
        if (modifiers & keyCtrl)
            return CtrlCursor(scanCode);
        return Keystroke(scanCode, 0);
    case keyPad:
        // Alt with keypad digits composes a character code, which this
        // keyboard does not do: those keys give nothing.
        if (modifiers & keyAlt)
            return 0;
        if (modifiers & keyCtrl)
            return CtrlCursor(scanCode);
        // Shift turns Num Lock round for the time it is held.
        if (((modifiers & keyNumLock) != 0) != ((modifiers & keyShift) != 0))
            return Keystroke(scanCode, usLayout[scanCode].plain);
        if (scanCode == 0x4C)   // keypad 5 has no cursor meaning
            return 0;
        return Keystroke(scanCode, 0);
    case keyPadOperator:
        if (modifiers & keyAlt)
            return 0;
        if (modifiers & keyCtrl)
            return scanCode == 0x1C ? Keystroke(0x1C, 0x0A) : 0;
        return Keystroke(scanCode, usLayout[scanCode].plain);
    default:
        return 0;
    }
}

uint16_t BiosKeyForCharacter(char c)
{
    if (c == 0)
        return 0;
    // The typewriter block only, so that "*" is Shift+8 as typed and not the
    // keypad's key.
    constexpr int keypadStar = 0x37;
    for (int scanCode = 0x01; scanCode <= 0x39; ++scanCode)
        if (scanCode != keypadStar && usLayout[scanCode].plain == c)
            return Keystroke(scanCode, c);
    for (int scanCode = 0x01; scanCode <= 0x39; ++scanCode)
        if (scanCode != keypadStar && usLayout[scanCode].shifted == c)
            return Keystroke(scanCode, c);
    return 0;
}
