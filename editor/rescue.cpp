// SPDX-License-Identifier: GPL-2.0-or-later
// The end of a session cut short by SIGTERM, SIGHUP, SIGINT (Ctrl+C in the
// terminal) or the loss of the display: the edits of a changed list go to a file beside the output file,
// never over it, or where that cannot be made to a rescue file of the user's state folder or of the
// temporary folder, and the run ends with exit code 20.
//
// The end runs in a signal handler, so it uses only calls that are safe
// there: open, mkdir, write, fsync, close, unlink, clock_gettime, _exit and
// plain memory copies. The signals are blocked except while the editor waits
// for a key and during the final save, which leaves the list as it is, so
// the handler always finds the thing list whole.
#include "editor/editor.h"
#include "base/errors.h"
#include "base/replace_file.h"
#include "base/state_folder.h"
#include "platform/platform.h"
#include "things/list_rescue.h"
#include "things/things.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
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
        int descriptor = open(name.data, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

[[noreturn]] static void EndCutSession(const char *reason)
{
    // A save under way when the signal came leaves no temporary file.
    RemovePendingTemporaryFile();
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
        bool saved = descriptor >= 0 && WriteListTo(descriptor);
        if (saved)
            SyncFolderOf(name.data);
        if (descriptor >= 0 && !saved)
            unlink(name.data);
        char elsewhere[PATH_MAX];
        if (!saved && RescueList(guardedOutput, elsewhere, sizeof elsewhere)) {
            name.length = 0;
            Append(name, elsewhere);
            saved = true;
        }
        if (saved) {
            Append(line, ", edits saved to \"");
            Append(line, name.data, name.length);
            Append(line, "\"");
        } else {
            Append(line, ", edits lost: no file could be written");
        }
    }
    Append(line, " ***\n");
    WriteWhole(STDOUT_FILENO, line.data, line.length);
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
    NoteStateFolders();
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

void LetSignalsInForTheSave()
{
    if (guarded)
        sigprocmask(SIG_UNBLOCK, &guardedSignals, nullptr);
}
