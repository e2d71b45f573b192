// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard as the program sees it: scan codes (set 1), the characters
// of the US layout and the 16-bit values the BIOS keystroke read returns.
#ifndef MOLV_PLATFORM_COMMON_KEYBOARD_H
#define MOLV_PLATFORM_COMMON_KEYBOARD_H

#include <cstdint>

// Modifier keys held and locks on at a keystroke, as bits.
constexpr unsigned keyShift = 1;
constexpr unsigned keyCtrl = 2;
constexpr unsigned keyAlt = 4;
constexpr unsigned keyCapsLock = 8;
constexpr unsigned keyNumLock = 16;

// Kinds of keys; the kind decides what the modifiers do to a scan code.
constexpr int keyTypewriter = 0;    // letters, digits, punctuation, Esc, Backspace, Tab, Enter, space
constexpr int keyFunction = 1;      // F1 to F12
constexpr int keyGrey = 2;          // the separate cursor block: arrows, Ins, Del, Home, End, PgUp, PgDn
constexpr int keyPad = 3;           // keypad 0 to 9 and the point: digits or cursor keys by Num Lock
constexpr int keyPadOperator = 4;   // keypad / * - + and Enter

// The value the BIOS keystroke read gives for that key: character code in the
// low byte, scan code in the high byte. 0 for a combination the BIOS hands no
// keystroke for (a lone modifier, Alt with a keypad key, Ctrl with most
// punctuation, the extended-only combinations).
uint16_t BiosKeystroke(int scanCode, int kind, unsigned modifiers);

// The keystroke that types character c on a US keyboard (Shift held where the
// layout needs it), or 0 when no key types it.
uint16_t BiosKeyForCharacter(char c);

#endif
