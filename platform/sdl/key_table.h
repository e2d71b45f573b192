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

#endif
