// SPDX-License-Identifier: GPL-2.0-or-later
// sway's IPC: "i3-ipc", the payload's length and the message type, then the JSON payload.
#include "bench/sway_ipc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Talks to sway over its Unix stream socket: one function subscribes to window events, the other
// reads the event stream until a new window belongs to a given process. Subscribe before starting
// that process, since events from before the subscription are not delivered. The returned socket
// carries the stream and is the caller's to close. Waits are measured against an absolute
// monotonic time, so a message arriving in pieces does not extend them.
constexpr uint32_t subscribeMessage = 2;

static bool ReadAll(int socket, void *data, size_t size, double deadline)
{
    uint8_t *at = static_cast<uint8_t *>(data);
    while (size > 0) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double left = deadline - (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
        pollfd waiting = {socket, POLLIN, 0};
        // The added millisecond rounds up: with 0.0004 s left the cast gives 0, which would make
        // poll return at once instead of waiting.
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left * 1000) + 1) <= 0)
            return false;
        ssize_t n = read(socket, at, size);
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One message: its type and its payload; false at the deadline.
static bool ReadMessage(int socket, uint32_t &type, std::string &payload, double deadline)
{
    char header[14];
    if (!ReadAll(socket, header, sizeof header, deadline) || memcmp(header, "i3-ipc", 6) != 0)
        return false;
    // The header is 6 bytes of magic, then length and type in host byte order; memcpy because
    // offsets 6 and 10 need not be aligned.
    uint32_t length;
    memcpy(&length, header + 6, 4);
    memcpy(&type, header + 10, 4);
    payload.assign(length, '\0');
    return ReadAll(socket, payload.data(), length, deadline);
}

static double Deadline(double seconds)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 + seconds;
}

int SwaySubscribeToWindows()
{
    const char *path = getenv("SWAYSOCK");
    // A path as long as sun_path is refused too, which leaves room for the NUL that strcpy adds.
    if (path == nullptr || strlen(path) >= sizeof(sockaddr_un::sun_path))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, path);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    const char body[] = "[\"window\"]";
    // Leaves out the terminating NUL: the body is 10 bytes, so 24 are sent.
    uint32_t length = sizeof body - 1;
    char message[14 + sizeof body];
    memcpy(message, "i3-ipc", 6);
    memcpy(message + 6, &length, 4);
    memcpy(message + 10, &subscribeMessage, 4);
    memcpy(message + 14, body, length);
    uint32_t type;
    std::string reply;
    if (write(fd, message, 14 + length) != static_cast<ssize_t>(14 + length) ||
        !ReadMessage(fd, type, reply, Deadline(5)) || reply.find("true") == std::string::npos) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SwayWaitForWindow(int socket, pid_t pid, double timeout)
{
    double deadline = Deadline(timeout);
    for (;;) {
        uint32_t type;
        std::string event;
        // The deadline is fixed before the loop, so a stream of unrelated events cannot prolong
        // the wait.
        if (!ReadMessage(socket, type, event, deadline))
            return false;
        size_t change = event.find("\"change\":");
        size_t field = event.find("\"pid\":");
        // Skips the 9 characters of the key, finds the value's opening quote and compares up to
        // its closing one, so only exactly "new" matches.
        if (change == std::string::npos || field == std::string::npos ||
            event.compare(event.find('"', change + 9) + 1, 4, "new\"") != 0)
            continue;
        if (atol(event.c_str() + field + 6) == static_cast<long>(pid))
            return true;
    }
}
