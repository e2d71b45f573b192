// SPDX-License-Identifier: GPL-2.0-or-later
// The close request a window manager sends when its close button is pressed.
#include <X11/Xlib.h>

#include <cstring>

bool SendCloseRequest(const char *display, unsigned long window)
{
    Display *x = XOpenDisplay(display);
    if (x == nullptr)
        return false;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    return sent != 0;
}
