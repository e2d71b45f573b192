// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the x-server helper and reads the display it names from a pipe of its own.
#include "tests/support/x_server.h"

#include "tests/support/files.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

XServer StartXServer(const std::string &folder)
{
    XServer server;
    server.folder = folder;
    // The helper's standard output is a named pipe that is open here for
    // reading before the helper opens it for writing, so that neither end
    // waits for the other, and a helper that ends without a line is an end
    // of file instead of a wait.
    std::string pipePath = folder + "/x-server.out";
    unlink(pipePath.c_str());
    if (mkfifo(pipePath.c_str(), 0600) != 0)
        return server;
    int reader = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0)
        return server;
    RunOptions options;
    // The server outlives any one program run by the test.
    options.hangGuardSeconds = 0;
    server.helper = StartProgram({"/bin/sh", MOLV_X_SERVER_HELPER, folder}, options, pipePath,
                                 folder + "/x-server.err");
    std::string line;
    auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        pollfd waiting = {reader, POLLIN, 0};
        if (poll(&waiting, 1, 1000) <= 0)
            continue;
        char c;
        ssize_t n = read(reader, &c, 1);
        if (n <= 0 || c == '\n')
            break;
        line += c;
    }
    close(reader);
    if (line.size() > 1 && line[0] == ':')
        server.display = line;
    return server;
}

bool StopXServer(XServer &server)
{
    if (server.helper.pid <= 0)
        return true;
    kill(server.helper.pid, SIGTERM);
    if (WaitFor(server.helper, 20s))
        return true;
    Stop(server.helper);
    return false;
}

std::string XServerLog(const XServer &server)
{
    std::string log, said;
    ReadFile(server.folder + "/xvfb.log", log);
    ReadFile(server.folder + "/x-server.err", said);
    return log + said;
}
