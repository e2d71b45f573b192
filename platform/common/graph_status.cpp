// SPDX-License-Identifier: GPL-2.0-or-later
// The result of opening the screen and the texts of its codes.
#include "platform/platform.h"
#include "platform/common/screen_state.h"

#include <cstdio>

// Set by initgraph (through SetGraphResult), read and reset by graphresult.
static int graphResultCode = grOk;
// The back end's explanation of the last failure and the code it explains,
// set by initgraph, read by grapherrormsg.
static char graphFailureReason[256];
static int graphFailureCode = grOk;
// grapherrormsg's answer; valid until its next call.
static char graphMessage[320];

void SetGraphResult(int code, const char *reason)
{
    graphResultCode = code;
    graphFailureCode = code;
    snprintf(graphFailureReason, sizeof graphFailureReason, "%s", reason != nullptr ? reason : "");
}

int graphresult()
{
    int code = graphResultCode;
    graphResultCode = grOk;
    return code;
}

const char *grapherrormsg(int errorCode)
{
    const char *text;
    switch (errorCode) {
    case grOk:
        return "no error";
    case grNoDisplay:
        text = "no display could be opened";
        break;
    case grNoFont:
        text = "font file could not be loaded";
        break;
    case grInvalidMode:
        text = "invalid graphics mode";
        break;
    default:
        snprintf(graphMessage, sizeof graphMessage, "graphics error code %d", errorCode);
        return graphMessage;
    }
    if (errorCode != graphFailureCode || graphFailureReason[0] == '\0')
        return text;
    snprintf(graphMessage, sizeof graphMessage, "%s: %s", text, graphFailureReason);
    return graphMessage;
}

bool PrepareGraphics(const int *graphDriver, const int *graphMode)
{
    if (graphDriver == nullptr || graphMode == nullptr || *graphDriver != VGA || *graphMode != VGAHI) {
        SetGraphResult(grInvalidMode, "");
        return false;
    }
    return LoadStrokeFont();
}
