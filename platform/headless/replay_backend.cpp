// SPDX-License-Identifier: GPL-2.0-or-later
// The platform contract without a display: keys from the script, events to
// the trace, a silent speaker and no waiting.
#include "platform/platform.h"
#include "base/errors.h"
#include "base/write_place.h"
#include "platform/common/open_screen.h"
#include "platform/headless/replay.h"
#include "platform/headless/replay_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

ReplayCounts replayCounts;

// The trace file, or none. Opened by ReplayOpenTrace, closed by ReplayReset,
// written by every event.
static FILE *traceFile = nullptr;

bool ReplayOpenTrace(const char *path, std::string &error)
{
    if (traceFile != nullptr)
        fclose(traceFile);
    traceFile = nullptr;
    // By the writer's rules: a link of another user is not followed, a pipe
    // or a device is not written.
    PlaceOutcome outcome;
    int descriptor = OpenPlaceForWriting(path, outcome);
    if (descriptor >= 0)
        traceFile = fdopen(descriptor, "w");
    if (traceFile == nullptr) {
        const char *why = outcome == placeForeignLink ? "it is a link of another user"
                          : errno == EINVAL           ? "it is not a regular file"
                                                      : strerror(errno);
        if (descriptor >= 0)
            close(descriptor);
        error = std::string("cannot create trace file \"") + path + "\": " + why;
        return false;
    }
    return true;
}

// Flushed at every line so that the trace is whole however the program ends.
static void Trace(const char *line)
{
    if (traceFile == nullptr)
        return;
    fputs(line, traceFile);
    fputc('\n', traceFile);
    fflush(traceFile);
}

void ReplayReset()
{
    replayScript.clear();
    replayNextStep = 0;
    replayShotFolder.clear();
    replayCounts = {0, 0, 0, 0};
    if (traceFile != nullptr)
        fclose(traceFile);
    traceFile = nullptr;
}

// The screen is the buffer alone.
bool OpenBackEndDisplay(char *, size_t)
{
    return true;
}

void closegraph()
{
}

void FrameComplete()
{
    ++replayCounts.draws;
    Trace("draw");
}

uint16_t WaitForKey()
{
    for (;;) {
        if (replayNextStep >= replayScript.size()) {
            fputs("molv-replay: out of keys\n", stderr);
            EndProcess(replayExitOutOfKeys);
        }
        const ReplayStep &step = replayScript[replayNextStep++];
        if (step.pointer.kind != pointerNone) {
            // As in the window: the mouse does nothing where the program
            // does not take it.
            if (!pointerWanted)
                continue;
            pointerAction = step.pointer;
            char line[32];
            if (step.pointer.kind == pointerClick)
                snprintf(line, sizeof line, "click %d %d", step.pointer.x, step.pointer.y);
            else
                snprintf(line, sizeof line, "wheel %d", step.pointer.notches);
            Trace(line);
            return 0;
        }
        if (step.shotName.empty()) {
            ++replayCounts.keys;
            char line[16];
            snprintf(line, sizeof line, "key 0x%04X", static_cast<unsigned>(step.key));
            Trace(line);
            return step.key;
        }
        char path[4096];
        char error[512];
        snprintf(path, sizeof path, "%s/%s", replayShotFolder.c_str(), step.shotName.c_str());
        if (replayShotFolder.empty() || !WriteScreenShot(path, error, sizeof error)) {
            fprintf(stderr, "molv-replay: cannot write shot \"%s\": %s\n", path,
                    replayShotFolder.empty() ? "no shot folder given (--shots DIR)" : error);
            EndProcess(replayExitError);
        }
        ++replayCounts.shots;
        snprintf(path, sizeof path, "shot %s", step.shotName.c_str());
        Trace(path);
    }
}

void SpeakerTone(unsigned)
{
    ++replayCounts.beeps;
    Trace("beep");
}

void SpeakerOff()
{
}

// A replay runs as fast as the program can go.
void DelayMs(unsigned)
{
}
