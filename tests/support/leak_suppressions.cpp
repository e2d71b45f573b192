// SPDX-License-Identifier: GPL-2.0-or-later
// What LeakSanitizer is not to report of molv: linked into the window program by sanitized builds only.
//
// The session-bus library that SDL loads for input methods keeps memory it
// never frees once SDL lets go of it; that is no leak of the program. A hook
// linked in, rather than LSAN_OPTIONS, holds wherever the sanitized molv is
// run from: the tests, the scripts, a developer's shell.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// Standard error stays the program's, empty, when a library's leak was
// suppressed.
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}

// No library is unloaded in a sanitized molv. The graphics libraries that
// SDL and Mesa load for a renderer (on Wayland) and unload with its window
// leave memory that only they pointed to, which the leak check would report
// with no module to name; loaded, that memory is theirs and still reached.
// This definition takes the place of the C library's for the whole process.
extern "C" int dlclose(void *)
{
    return 0;
}
