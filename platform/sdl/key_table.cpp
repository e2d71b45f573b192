// SPDX-License-Identifier: GPL-2.0-or-later
// The table from SDL scancodes to PC scan codes, and the keystroke it gives.
#include "platform/sdl/key_table.h"
#include "platform/common/keyboard.h"

#include <SDL_scancode.h>

#include <array>

struct PcKey {
    uint8_t scanCode;   // 0: no key of the PC keyboard
    uint8_t kind;
};

struct KeyRow {
    SDL_Scancode sdl;
    PcKey pc;
};

// SDL names keys by position, so a key lands on the PC key in the same place
// whatever the desktop's layout; the characters are those of the US layout,
// as the BIOS had them.
// clang-format off
static constexpr KeyRow keyRows[] = {
    // Letters
    {SDL_SCANCODE_A, {0x1E, keyTypewriter}}, {SDL_SCANCODE_B, {0x30, keyTypewriter}},
    {SDL_SCANCODE_C, {0x2E, keyTypewriter}}, {SDL_SCANCODE_D, {0x20, keyTypewriter}},
    {SDL_SCANCODE_E, {0x12, keyTypewriter}}, {SDL_SCANCODE_F, {0x21, keyTypewriter}},
    {SDL_SCANCODE_G, {0x22, keyTypewriter}}, {SDL_SCANCODE_H, {0x23, keyTypewriter}},
    {SDL_SCANCODE_I, {0x17, keyTypewriter}}, {SDL_SCANCODE_J, {0x24, keyTypewriter}},
    {SDL_SCANCODE_K, {0x25, keyTypewriter}}, {SDL_SCANCODE_L, {0x26, keyTypewriter}},
    {SDL_SCANCODE_M, {0x32, keyTypewriter}}, {SDL_SCANCODE_N, {0x31, keyTypewriter}},
    {SDL_SCANCODE_O, {0x18, keyTypewriter}}, {SDL_SCANCODE_P, {0x19, keyTypewriter}},
    {SDL_SCANCODE_Q, {0x10, keyTypewriter}}, {SDL_SCANCODE_R, {0x13, keyTypewriter}},
    {SDL_SCANCODE_S, {0x1F, keyTypewriter}}, {SDL_SCANCODE_T, {0x14, keyTypewriter}},
    {SDL_SCANCODE_U, {0x16, keyTypewriter}}, {SDL_SCANCODE_V, {0x2F, keyTypewriter}},
    {SDL_SCANCODE_W, {0x11, keyTypewriter}}, {SDL_SCANCODE_X, {0x2D, keyTypewriter}},
    {SDL_SCANCODE_Y, {0x15, keyTypewriter}}, {SDL_SCANCODE_Z, {0x2C, keyTypewriter}},
    // The digit row
    {SDL_SCANCODE_1, {0x02, keyTypewriter}}, {SDL_SCANCODE_2, {0x03, keyTypewriter}},
    {SDL_SCANCODE_3, {0x04, keyTypewriter}}, {SDL_SCANCODE_4, {0x05, keyTypewriter}},
    {SDL_SCANCODE_5, {0x06, keyTypewriter}}, {SDL_SCANCODE_6, {0x07, keyTypewriter}},
    {SDL_SCANCODE_7, {0x08, keyTypewriter}}, {SDL_SCANCODE_8, {0x09, keyTypewriter}},
    {SDL_SCANCODE_9, {0x0A, keyTypewriter}}, {SDL_SCANCODE_0, {0x0B, keyTypewriter}},
    {SDL_SCANCODE_MINUS, {0x0C, keyTypewriter}}, {SDL_SCANCODE_EQUALS, {0x0D, keyTypewriter}},
    // Editing keys of the typewriter block
    {SDL_SCANCODE_ESCAPE, {0x01, keyTypewriter}}, {SDL_SCANCODE_BACKSPACE, {0x0E, keyTypewriter}},
    {SDL_SCANCODE_TAB, {0x0F, keyTypewriter}}, {SDL_SCANCODE_RETURN, {0x1C, keyTypewriter}},
    {SDL_SCANCODE_SPACE, {0x39, keyTypewriter}},
    // Punctuation; the two keys ISO keyboards add sit where the US ones do
    {SDL_SCANCODE_LEFTBRACKET, {0x1A, keyTypewriter}}, {SDL_SCANCODE_RIGHTBRACKET, {0x1B, keyTypewriter}},
    {SDL_SCANCODE_SEMICOLON, {0x27, keyTypewriter}}, {SDL_SCANCODE_APOSTROPHE, {0x28, keyTypewriter}},
    {SDL_SCANCODE_GRAVE, {0x29, keyTypewriter}}, {SDL_SCANCODE_BACKSLASH, {0x2B, keyTypewriter}},
    {SDL_SCANCODE_NONUSHASH, {0x2B, keyTypewriter}}, {SDL_SCANCODE_COMMA, {0x33, keyTypewriter}},
    {SDL_SCANCODE_PERIOD, {0x34, keyTypewriter}}, {SDL_SCANCODE_SLASH, {0x35, keyTypewriter}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, keyTypewriter}},
    // Function keys
    {SDL_SCANCODE_F1, {0x3B, keyFunction}}, {SDL_SCANCODE_F2, {0x3C, keyFunction}},
    {SDL_SCANCODE_F3, {0x3D, keyFunction}}, {SDL_SCANCODE_F4, {0x3E, keyFunction}},
    {SDL_SCANCODE_F5, {0x3F, keyFunction}}, {SDL_SCANCODE_F6, {0x40, keyFunction}},
    {SDL_SCANCODE_F7, {0x41, keyFunction}}, {SDL_SCANCODE_F8, {0x42, keyFunction}},
    {SDL_SCANCODE_F9, {0x43, keyFunction}}, {SDL_SCANCODE_F10, {0x44, keyFunction}},
    {SDL_SCANCODE_F11, {0x57, keyFunction}}, {SDL_SCANCODE_F12, {0x58, keyFunction}},
    // The grey cursor block, which Num Lock does not change
    {SDL_SCANCODE_INSERT, {0x52, keyGrey}}, {SDL_SCANCODE_DELETE, {0x53, keyGrey}},
    {SDL_SCANCODE_HOME, {0x47, keyGrey}}, {SDL_SCANCODE_END, {0x4F, keyGrey}},
    {SDL_SCANCODE_PAGEUP, {0x49, keyGrey}}, {SDL_SCANCODE_PAGEDOWN, {0x51, keyGrey}},
    {SDL_SCANCODE_UP, {0x48, keyGrey}}, {SDL_SCANCODE_DOWN, {0x50, keyGrey}},
    {SDL_SCANCODE_LEFT, {0x4B, keyGrey}}, {SDL_SCANCODE_RIGHT, {0x4D, keyGrey}},
    // Keypad digits and point: cursor keys or digits by Num Lock
    {SDL_SCANCODE_KP_7, {0x47, keyPad}}, {SDL_SCANCODE_KP_8, {0x48, keyPad}},
    {SDL_SCANCODE_KP_9, {0x49, keyPad}}, {SDL_SCANCODE_KP_4, {0x4B, keyPad}},
    {SDL_SCANCODE_KP_5, {0x4C, keyPad}}, {SDL_SCANCODE_KP_6, {0x4D, keyPad}},
    {SDL_SCANCODE_KP_1, {0x4F, keyPad}}, {SDL_SCANCODE_KP_2, {0x50, keyPad}},
    {SDL_SCANCODE_KP_3, {0x51, keyPad}}, {SDL_SCANCODE_KP_0, {0x52, keyPad}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, keyPad}},
    // Keypad operators and Enter; the keypad slash reads as the main one
    {SDL_SCANCODE_KP_DIVIDE, {0x35, keyPadOperator}}, {SDL_SCANCODE_KP_MULTIPLY, {0x37, keyPadOperator}},
    {SDL_SCANCODE_KP_MINUS, {0x4A, keyPadOperator}}, {SDL_SCANCODE_KP_PLUS, {0x4E, keyPadOperator}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, keyPadOperator}},
};
// clang-format on

static constexpr std::array<PcKey, SDL_NUM_SCANCODES> BuildKeyTable()
{
    std::array<PcKey, SDL_NUM_SCANCODES> table{};
    for (const KeyRow &row : keyRows)
        table[row.sdl] = row.pc;
    return table;
}

// Indexed by SDL scancode. Modifier and lock keys have no row: they give no
// keystroke of their own.
static constexpr std::array<PcKey, SDL_NUM_SCANCODES> keyTable = BuildKeyTable();

uint16_t BiosKeyWithText(int sdlScancode, unsigned modifierBits, bool leftAlt, const char *text)
{
    uint16_t key = BiosKeyFor(sdlScancode, modifierBits);
    if (text[0] == '\0' || leftAlt || sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return key;
    const PcKey &pc = keyTable[static_cast<size_t>(sdlScancode)];
    // Esc, Backspace, Tab and Enter type no text, and the keypad keeps its
    // own characters whatever the layout.
    if (pc.scanCode == 0 || pc.kind != keyTypewriter)
        return key;
    unsigned char c = static_cast<unsigned char>(text[0]);
    bool ascii = c >= 0x20 && c < 0x7F && text[1] == '\0';
    return static_cast<uint16_t>((pc.scanCode << 8) | (ascii ? c : 0));
}

uint16_t BiosKeyFor(int sdlScancode, unsigned modifierBits)
{
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return 0;
    const PcKey &key = keyTable[static_cast<size_t>(sdlScancode)];
    if (key.scanCode == 0)
        return 0;
    return BiosKeystroke(key.scanCode, key.kind, modifierBits);
}
