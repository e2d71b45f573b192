// SPDX-License-Identifier: GPL-2.0-or-later
// What molv-key-latency's X11 and Wayland measurements share.
#ifndef MOLV_BENCH_KEY_LATENCY_H
#define MOLV_BENCH_KEY_LATENCY_H

#include <string>
#include <sys/types.h>
#include <vector>

// The program under test; ended by Fail and at the end of a measurement.
extern pid_t child;

// Prints the message on standard error, kills the program and exits 1.
[[noreturn]] void Fail(const char *message, const char *detail = "");

// The program's processor time so far, all its threads, in milliseconds.
double ProcessCpuMs(pid_t pid);

// Starts command in the Wayland window of the sway of SWAYSOCK, types the
// keys (in turn, settleMs apart) through molv-wayland-keyboard and prints
// the processor time per key of the program and its peak memory. Returns
// the exit code.
int MeasureWaylandKeys(const std::vector<std::string> &keys, int presses, double settleMs, double timeout,
                       char **command);

#endif
