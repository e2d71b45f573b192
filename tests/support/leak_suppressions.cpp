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
