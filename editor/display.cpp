// SPDX-License-Identifier: GPL-2.0-or-later
// Opening and closing the graphics screen.
#include "editor/editor.h"
#include "base/errors.h"
#include "platform/platform.h"

// Opens the VGA screen that EditThings draws on, or ends the run, and closes it before RunMolv
// saves.
void OpenDisplay()
{
    int driver = VGA;
    int mode = VGAHI;
    initgraph(&driver, &mode, "");
    // Kept in a variable because BGI's graphresult resets the error code once read.
    int result = graphresult();
    if (result != grOk)
        ProgramError("graphics error (%s)", grapherrormsg(result));
    setbkcolor(0);
    setlinestyle(0, 0, 1);
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
}

void CloseDisplay()
{
    closegraph();
}
