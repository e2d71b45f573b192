// SPDX-License-Identifier: GPL-2.0-or-later
// The window's key translation, declared without SDL types so that tests can
// check it by the numbers of the USB HID usage table (which SDL scancodes are).
#ifndef MOLV_PLATFORM_SDL_KEY_TABLE_H
#define MOLV_PLATFORM_SDL_KEY_TABLE_H

#include <cstdint>

// The BIOS value of a key pressed in the window: sdlScancode is the key's SDL
// scancode, modifierBits the keyShift... bits of platform/common/keyboard.h.
// 0 when the key gives no keystroke.
uint16_t BiosKeyFor(int sdlScancode, unsigned modifierBits);

// The BIOS value of a key pressed in the window for which the desktop's
// layout typed text (UTF-8): for the keys that type characters (letters,
// digits, punctuation, space), the layout's character (0 when it is none of
// ASCII) under the key's PC scan code, as a keyboard driver of that layout
// gave it; left Alt keeps the key's Alt value, as does every other key,
// which gets BiosKeyFor's value. text may be empty for a key that typed
// nothing.
uint16_t BiosKeyWithText(int sdlScancode, unsigned modifierBits, bool leftAlt, const char *text);

#endif
