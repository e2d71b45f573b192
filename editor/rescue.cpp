// SPDX-License-Identifier: GPL-2.0-or-later
// The end of a session cut short by SIGTERM, SIGHUP, SIGINT (Ctrl+C in the
// terminal) or the loss of the display: the edits of a changed list go to a file beside the output file,
// never over it, and the run ends with exit code 20.
//
// The end runs in a signal handler, so it uses only calls that are safe
// there: open, write, fsync, close, unlink, _exit and plain memory copies.
// The signals are blocked except while the editor waits for a key, so the
// handler always finds the thing list whole.
#include "editor/editor.h"
#include "base/errors.h"
#include "platform/platform.h"
#include "things/things.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Set by GuardEdits; read by the guarded wait for a key and by the end of a cut session.
static bool guarded = false;
static const char *guardedOutput = nullptr;
static sigset_t guardedSignals;

// A line or a name under construction; what does not fit is cut off.
struct Text {
    char data[PATH_MAX + 256];
    size_t length;
};

static void Append(Text &text, const char *bytes, size_t count)
{
    size_t room = sizeof text.data - text.length;
    if (count > room)
        count = room;
    memcpy(text.data + text.length, bytes, count);
    text.length += count;
}

static void Append(Text &text, const char *string)
{
    Append(text, string, strlen(string));
}

static bool WriteAll(int descriptor, const char *bytes, size_t count)
{
    while (count > 0) {
        ssize_t written = write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// The rescue file's contents go out through this buffer.
static char fileBuffer[1 << 16];
static size_t fileBuffered = 0;

static bool Put(int descriptor, const char *bytes, size_t count)
{
    if (fileBuffered + count > sizeof fileBuffer) {
        if (!WriteAll(descriptor, fileBuffer, fileBuffered))
            return false;
        fileBuffered = 0;
    }
    memcpy(fileBuffer + fileBuffered, bytes, count);
    fileBuffered += count;
    return true;
}

static bool WriteRescueFile(int descriptor)
{
    int count = 0;
    for (const Thing *thing = thingList.head; thing != nullptr; thing = thing->next)
        ++count;
    char line[thingLineMax];
    bool good = Put(descriptor, "VNH - THINGS\r\n", 14);
    int length = FormatDecimal(count, 0, line);
    good = good && Put(descriptor, line, static_cast<size_t>(length)) && Put(descriptor, "\r\n", 2);
    for (const Thing *thing = thingList.head; good && thing != nullptr; thing = thing->next)
        good = Put(descriptor, line, static_cast<size_t>(FormatThingLine(thing, line)));
    good = good && Put(descriptor, "END\r\n", 5) && WriteAll(descriptor, fileBuffer, fileBuffered);
    good = good && fsync(descriptor) == 0;
    return close(descriptor) == 0 && good;
}

// Creates OUTPUT.save, or the first of OUTPUT.save.1, OUTPUT.save.2, ...
// that does not exist yet; name receives the one taken (or tried last).
static int CreateRescueFile(Text &name)
{
    for (int number = 0; number < 1000; ++number) {
        name.length = 0;
        Append(name, guardedOutput);
        Append(name, ".save");
        if (number > 0) {
            char digits[12];
            Append(name, ".");
            Append(name, digits, static_cast<size_t>(FormatDecimal(number, 0, digits)));
        }
        if (name.length >= sizeof name.data)
            return -1;
        name.data[name.length] = '\0';
        int descriptor = open(name.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

[[noreturn]] static void EndCutSession(const char *reason)
{
    Text line;
    line.length = 0;
    Append(line, "Program Error: *** ");
    Append(line, reason);
    if (guardedOutput == nullptr || !listChanged) {
        Append(line, ", no edits to save");
    } else if (thingList.head == nullptr) {
        Append(line, ", no things left to save");
    } else {
        Text name;
        int descriptor = CreateRescueFile(name);
        if (descriptor < 0) {
            Append(line, ", unable to create \"");
        } else if (!WriteRescueFile(descriptor)) {
            unlink(name.data);
            Append(line, ", error writing \"");
        } else {
            Append(line, ", edits saved to \"");
        }
        Append(line, name.data, name.length);
        Append(line, "\"");
    }
    Append(line, " ***\n");
    WriteAll(STDOUT_FILENO, line.data, line.length);
    _exit(exitProgramError);
}

// ReadKey's wait once GuardEdits has run: the only time the signals may come.
static uint16_t WaitForKeyGuarded()
{
    sigprocmask(SIG_UNBLOCK, &guardedSignals, nullptr);
    uint16_t key = WaitForKey();
    sigprocmask(SIG_BLOCK, &guardedSignals, nullptr);
    return key;
}

static void EndBySignal(int)
{
    EndCutSession("editing ended by a signal");
}

void DisplayLost()
{
    if (guarded)
        sigprocmask(SIG_BLOCK, &guardedSignals, nullptr);
    fflush(stdout);
    EndCutSession("the display was lost");
}

void GuardEdits(const char *outputName)
{
    guardedOutput = outputName;
    sigemptyset(&guardedSignals);
    sigaddset(&guardedSignals, SIGTERM);
    sigaddset(&guardedSignals, SIGHUP);
    sigaddset(&guardedSignals, SIGINT);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = EndBySignal;
    action.sa_mask = guardedSignals;
    const int signalNumbers[] = {SIGTERM, SIGHUP, SIGINT};
    for (int signalNumber : signalNumbers) {
        // A signal the caller told the program to ignore (nohup) stays ignored.
        struct sigaction previous;
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
    // Blocked before the display opens, so that every thread the display
    // starts keeps them blocked too and only ReadKey's wait receives them.
    sigprocmask(SIG_BLOCK, &guardedSignals, nullptr);
    fflush(stdout);
    guarded = true;
    keyWaitHook = WaitForKeyGuarded;
}
