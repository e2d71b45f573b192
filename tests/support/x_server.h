// SPDX-License-Identifier: GPL-2.0-or-later
// The tests' X server, started and stopped through tests/support/x-server, the one helper the shell tests use too.
#ifndef MOLV_TESTS_X_SERVER_H
#define MOLV_TESTS_X_SERVER_H

#include "tests/support/process.h"

#include <string>

struct XServer {
    Background helper;     // the x-server script, which the server's process is a child of
    std::string display;   // ":N" once a client got through to it, else ""
    std::string folder;    // where its log lies
};

// Starts an Xvfb on a display it chooses itself and waits until a client got
// through to it; display stays "" when it never did, and XServerLog says why.
XServer StartXServer(const std::string &folder);

// Stops the server with SIGTERM and waits until its process has ended, and
// with it its socket. False when it was still running after some seconds.
bool StopXServer(XServer &server);

// What the server and the helper said.
std::string XServerLog(const XServer &server);

#endif
