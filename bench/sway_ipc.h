// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmarks' few words with sway: waiting for a program's window to appear.
#ifndef MOLV_BENCH_SWAY_IPC_H
#define MOLV_BENCH_SWAY_IPC_H

#include <sys/types.h>

// Connects to the sway of SWAYSOCK and subscribes to its window events; the
// socket, or -1 when there is no sway.
int SwaySubscribeToWindows();

// Waits until sway reports a new window of process pid (sway reports it when
// the window's first picture has arrived and it is mapped); false after
// timeout seconds or when the socket fails.
bool SwayWaitForWindow(int socket, pid_t pid, double timeout);

#endif
