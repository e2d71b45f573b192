// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the screen, the same sequence in every back end, and the result it records.
#include "platform/platform.h"
#include "platform/common/drawing_state.h"
#include "platform/common/open_screen.h"
#include "platform/common/stroke_font.h"

#include <cstdio>

// Set by initgraph (through SetGraphResult), read and reset by graphresult.
static int graphResultCode = grOk;
// The explanation of the last failure and the code it explains, set by
// initgraph, read by grapherrormsg.
static char graphFailureReason[256];
static int graphFailureCode = grOk;
// grapherrormsg's answer; valid until its next call.
static char graphMessage[320];

static void SetGraphResult(int code, const char *reason)
{
    graphResultCode = code;
    graphFailureCode = code;
    snprintf(graphFailureReason, sizeof graphFailureReason, "%s", reason);
}

// The order every opening follows, whichever back end shows the screen:
//   1. the driver and mode must be VGA and VGAHI, else grInvalidMode;
//   2. the stroked font is made ready (it cannot fail: its glyphs are part
//      of the program);
//   3. the back end opens its display (OpenBackEndDisplay): else
//      grNoDisplay with the back end's reason;
//   4. the screen buffer and the drawing state start afresh: all black,
//      drawing in white;
//   5. grOk is recorded.
// The first step that fails records its code and ends the opening, so a
// failed initgraph leaves nothing open and the buffer as it was.
void initgraph(int *graphDriver, int *graphMode, const char *)
{
    if (graphDriver == nullptr || graphMode == nullptr || *graphDriver != VGA || *graphMode != VGAHI) {
        SetGraphResult(grInvalidMode, "");
        return;
    }
    PrepareStrokeFont();
    char displayFailure[512] = "";
    if (!OpenBackEndDisplay(displayFailure, sizeof displayFailure)) {
        SetGraphResult(grNoDisplay, displayFailure);
        return;
    }
    ResetScreenState();
    SetGraphResult(grOk, "");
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
