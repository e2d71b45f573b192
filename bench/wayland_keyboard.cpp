// SPDX-License-Identifier: GPL-2.0-or-later
// molv-wayland-keyboard: a keyboard for a Wayland compositor, typing the key symbols read from standard input.
//
//   molv-wayland-keyboard [LAYOUT [FILE]]      (default: us, standard input)
//
// Joins the seat of the compositor of WAYLAND_DISPLAY as a virtual keyboard
// (the zwp_virtual_keyboard_v1 protocol, which sway offers) with the whole
// keymap of the XKB layout LAYOUT, and stays there until its input (FILE,
// such as a FIFO, or standard input) ends, so that the focused window sees one keyboard with one keymap for the
// whole run, as it would a real one. Each line of the input is an X key
// symbol name (Right, a, A, Insert, plus), typed as that layout types it,
// with Shift held for the second level; "sleep MS" waits. Each key is
// pressed and released and the compositor has both before the next line is
// read. "ready" is written to standard output once the keyboard is on the
// seat; "sent" after each key.
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The protocol's two interfaces, as wayland-scanner would write them from
// its XML; only requests, no events.
extern "C" {
extern const wl_interface zwp_virtual_keyboard_v1_interface;
static const wl_interface *createTypes[] = {&wl_seat_interface, &zwp_virtual_keyboard_v1_interface};
static const wl_interface *noTypes[] = {nullptr, nullptr, nullptr, nullptr};
static const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};
static const wl_interface zwp_virtual_keyboard_manager_v1_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};
static const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes}, {"key", "uuu", noTypes}, {"modifiers", "uuuu", noTypes}, {"destroy", "", noTypes}};
const wl_interface zwp_virtual_keyboard_v1_interface = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0,
                                                         nullptr};
}

// What the registry offers; set by Global, read by main.
static wl_seat *seat = nullptr;
static wl_proxy *manager = nullptr;

static void Global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (strcmp(interface, "wl_seat") == 0 && seat == nullptr)
        seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

static void GlobalRemoved(void *, wl_registry *, uint32_t)
{
}

static const wl_registry_listener registryListener = {Global, GlobalRemoved};

[[noreturn]] static void Fail(const char *message, const char *detail = "")
{
    fprintf(stderr, "molv-wayland-keyboard: %s%s\n", message, detail);
    exit(1);
}

static uint32_t NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The key and level of the keymap's first layout that types symbol.
static bool FindKey(xkb_keymap *keymap, xkb_keysym_t symbol, xkb_keycode_t &found, int &level)
{
    for (level = 0; level < 2; ++level)
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
            const xkb_keysym_t *symbols;
            int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, static_cast<xkb_level_index_t>(level), &symbols);
            if (count == 1 && symbols[0] == symbol) {
                found = code;
                return true;
            }
        }
    return false;
}

struct Keyboard {
    wl_display *display;
    wl_proxy *proxy;
    xkb_state *state;
};

// Presses or releases the key, and tells the modifiers it leaves.
static void Send(Keyboard &keyboard, xkb_keycode_t code, bool down)
{
    wl_proxy_marshal(keyboard.proxy, 1, NowMs(), code - 8, down ? 1u : 0u);
    xkb_state_update_key(keyboard.state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    wl_proxy_marshal(keyboard.proxy, 2, xkb_state_serialize_mods(keyboard.state, XKB_STATE_MODS_DEPRESSED),
                     xkb_state_serialize_mods(keyboard.state, XKB_STATE_MODS_LATCHED),
                     xkb_state_serialize_mods(keyboard.state, XKB_STATE_MODS_LOCKED),
                     xkb_state_serialize_layout(keyboard.state, XKB_STATE_LAYOUT_EFFECTIVE));
}

int main(int argc, char **argv)
{
    const char *layout = argc > 1 ? argv[1] : "us";
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr)
        Fail("cannot connect to the Wayland display");
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (seat == nullptr || manager == nullptr)
        Fail("the compositor offers no seat or no virtual keyboards");

    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    xkb_keymap *keymap = context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                            : nullptr;
    if (keymap == nullptr)
        Fail("no keymap for the layout ", layout);
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    size_t size = strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size))
        Fail("cannot hand the keymap over");
    free(text);

    Keyboard keyboard = {display, nullptr, xkb_state_new(keymap)};
    keyboard.proxy = wl_proxy_marshal_constructor(manager, 0, &zwp_virtual_keyboard_v1_interface, seat, nullptr);
    wl_proxy_marshal(keyboard.proxy, 0, static_cast<uint32_t>(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1), fd,
                     static_cast<uint32_t>(size));
    close(fd);
    if (wl_display_roundtrip(display) < 0)
        Fail("the compositor refused the keyboard");
    printf("ready\n");
    fflush(stdout);

    xkb_keycode_t shift = 0;
    int shiftLevel;
    FindKey(keymap, XKB_KEY_Shift_L, shift, shiftLevel);
    FILE *input = argc > 2 ? fopen(argv[2], "r") : stdin;
    if (input == nullptr)
        Fail("cannot open ", argv[2]);
    char line[256];
    while (fgets(line, sizeof line, input) != nullptr) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0')
            continue;
        if (strncmp(line, "sleep ", 6) == 0) {
            usleep(static_cast<useconds_t>(atoi(line + 6)) * 1000);
            continue;
        }
        xkb_keysym_t symbol = xkb_keysym_from_name(line, XKB_KEYSYM_NO_FLAGS);
        xkb_keycode_t code;
        int level;
        if (symbol == XKB_KEY_NoSymbol || !FindKey(keymap, symbol, code, level))
            Fail("the layout has no key for ", line);
        if (level == 1 && shift == 0)
            Fail("the layout has no Shift key");
        if (level == 1)
            Send(keyboard, shift, true);
        Send(keyboard, code, true);
        Send(keyboard, code, false);
        if (level == 1)
            Send(keyboard, shift, false);
        if (wl_display_roundtrip(display) < 0)
            Fail("the compositor went away");
        printf("sent\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
