// SPDX-License-Identifier: GPL-2.0-or-later
// molv-key-latency: times a program from a typed key to its new picture on the X display.
//
//   molv-key-latency [--presses N] [--keys KEY[,KEY...]] [--settle MS] [--timeout SECONDS]
//                    [--wayland] [--] PROGRAM ARG...
//
// Starts the program on the X display of DISPLAY (an Xvfb without a window
// manager), waits until its window has shown a picture that stays the same
// for a moment, gives the window the keyboard and types the keys (X key
// symbol names, taken in turn) through the XTest extension, one at a time.
// The first two keys only find where the picture changes: the window is
// read whole before them and each time the picture is still again, and
// three rectangles of 64x16 pixels are watched from then on, on the first,
// the middle and the last row where both keys changed the same pixel (a
// picture may reach the screen in parts; what changes once and stays, such
// as a status line, is not watched). Then
// each key of the measured N is timed from just before XTest sends it until
// XGetImage of every watched rectangle has differed from what it was before
// the key: the moment the new picture reached the screen, however the
// program got it there. Between keys the program is
// left SETTLE milliseconds (default 100) to finish. Keys should bring the
// picture back to an earlier state in turn (Right, Left) or cycle, so that
// the watched rectangle changes with each. Prints the smallest, the median
// and the largest time as key=value pairs on one line, with the program's
// processor time per measured key (all its threads, from /proc); ends the
// program with SIGTERM. --wayland runs the program in the Wayland window of
// the sway of SWAYSOCK instead, types through molv-wayland-keyboard and
// gives the processor time per key and the peak memory alone: no screen is
// read there (bench/wayland_keys.cpp).
#include "bench/key_latency.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static double NowSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

static void SleepMs(double milliseconds)
{
    usleep(static_cast<useconds_t>(milliseconds * 1000));
}

pid_t child = -1;

void Fail(const char *message, const char *detail)
{
    fprintf(stderr, "molv-key-latency: %s%s\n", message, detail);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    exit(1);
}

// A rectangle of the screen in root-window coordinates.
struct Area {
    int left, top, width, height;
};

// The pixels of an area of the screen, 32 bits each as the X server gives
// them (the Xvfb screen is 24-bit true colour, 32 bits per pixel).
static std::vector<uint32_t> Read(Display *display, const Area &area)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr)
        Fail("XGetImage failed");
    if (image->bits_per_pixel != 32)
        Fail("the screen must have 32 bits per pixel");
    std::vector<uint32_t> pixels(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(area.width) + static_cast<size_t>(x)] =
                reinterpret_cast<const uint32_t *>(image->data + y * image->bytes_per_line)[x] & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

// The top-level windows mapped now.
static std::vector<Window> MappedWindows(Display *display)
{
    Window root, parent;
    Window *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// The largest window mapped since the program started, on the screen.
static bool FindProgramWindow(Display *display, const std::vector<Window> &before, Window &window, Area &area)
{
    int best = 0;
    for (Window candidate : MappedWindows(display)) {
        if (std::find(before.begin(), before.end(), candidate) != before.end())
            continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, candidate, &attributes) == 0)
            continue;
        int left = std::max(attributes.x, 0);
        int top = std::max(attributes.y, 0);
        int right = std::min(attributes.x + attributes.width, DisplayWidth(display, DefaultScreen(display)));
        int bottom = std::min(attributes.y + attributes.height, DisplayHeight(display, DefaultScreen(display)));
        int size = (right - left) * (bottom - top);
        if (right - left >= 64 && bottom - top >= 64 && size > best) {
            best = size;
            window = candidate;
            area = {left, top, right - left, bottom - top};
        }
    }
    return best > 0;
}

// Waits until the area shows the same picture for the settle time, and
// returns it; fails after the timeout.
static std::vector<uint32_t> WaitUntilStill(Display *display, const Area &area, double settleMs, double timeout)
{
    double start = NowSeconds();
    std::vector<uint32_t> last = Read(display, area);
    double since = NowSeconds();
    for (;;) {
        SleepMs(5);
        std::vector<uint32_t> now = Read(display, area);
        if (now != last) {
            last = now;
            since = NowSeconds();
        } else if ((NowSeconds() - since) * 1000 >= settleMs) {
            return last;
        }
        if (NowSeconds() - start > timeout)
            Fail("the picture did not come to rest");
    }
}

static void TypeKey(Display *display, KeyCode code)
{
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

static double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    int presses = 30;
    double settleMs = 100;
    double timeout = 30;
    std::string keyList = "Right,Left";
    bool wayland = false;
    int first = 1;
    while (first < argc && argv[first][0] == '-') {
        if (strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (strcmp(argv[first], "--wayland") == 0) {
            wayland = true;
            ++first;
            continue;
        }
        if (first + 1 >= argc)
            Fail("option without a value: ", argv[first]);
        if (strcmp(argv[first], "--presses") == 0)
            presses = atoi(argv[first + 1]);
        else if (strcmp(argv[first], "--keys") == 0)
            keyList = argv[first + 1];
        else if (strcmp(argv[first], "--settle") == 0)
            settleMs = atof(argv[first + 1]);
        else if (strcmp(argv[first], "--timeout") == 0)
            timeout = atof(argv[first + 1]);
        else
            Fail("unknown option ", argv[first]);
        first += 2;
    }
    if (first >= argc || presses < 1)
        Fail("usage: molv-key-latency [--presses N] [--keys KEY[,KEY...]] [--settle MS] [--timeout SECONDS] "
             "[--wayland] [--] PROGRAM ARG...");
    if (wayland) {
        std::vector<std::string> names;
        for (size_t at = 0, comma = 0; comma != std::string::npos; at = comma + 1) {
            comma = keyList.find(',', at);
            names.push_back(keyList.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        }
        return MeasureWaylandKeys(names, presses, settleMs, timeout, argv + first);
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        Fail("cannot open the X display");
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        Fail("the X server has no XTest extension");
    std::vector<KeyCode> keys;
    for (size_t at = 0; at <= keyList.size();) {
        size_t comma = keyList.find(',', at);
        std::string name = keyList.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        KeySym symbol = XStringToKeysym(name.c_str());
        KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            Fail("no key for ", name.c_str());
        keys.push_back(code);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }

    std::vector<Window> before = MappedWindows(display);
    child = fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0) {
        // The program's own output is not part of the figure.
        if (freopen("/dev/null", "w", stdout) == nullptr)
            _exit(126);
        execvp(argv[first], argv + first);
        _exit(127);
    }

    Window window = 0;
    Area whole = {0, 0, 0, 0};
    double start = NowSeconds();
    while (!FindProgramWindow(display, before, window, whole)) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            child = -1;
            Fail(argv[first], " ended before showing a window");
        }
        if (NowSeconds() - start > timeout)
            Fail(argv[first], " showed no window in time");
        SleepMs(5);
    }
    // The window manager's part, done by hand: the window gets the
    // keyboard, and the pointer rests on it.
    std::vector<uint32_t> shown = WaitUntilStill(display, whole, 500, timeout);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XWarpPointer(display, None, window, 0, 0, 0, 0, whole.width / 2, whole.height / 2);
    XSync(display, False);
    SleepMs(settleMs);

    // The first two keys find where the picture changes with each key.
    TypeKey(display, keys[0]);
    SleepMs(settleMs);
    std::vector<uint32_t> after = WaitUntilStill(display, whole, 300, timeout);
    TypeKey(display, keys[1 % keys.size()]);
    SleepMs(settleMs);
    std::vector<uint32_t> third = WaitUntilStill(display, whole, 300, timeout);
    // The rows that changed; the rectangles watched lie on the first, the
    // middle and the last of them, each around the row's first change.
    std::vector<int> changedRows, changedColumns;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
            size_t at = static_cast<size_t>(y) * static_cast<size_t>(whole.width) + static_cast<size_t>(x);
            if (shown[at] != after[at] && after[at] != third[at]) {
                changedRows.push_back(y);
                changedColumns.push_back(x);
                break;
            }
        }
    if (changedRows.empty())
        Fail("the first keys changed nothing in the window, or not the same pixels");
    std::vector<Area> watched;
    for (size_t pick : {size_t{0}, changedRows.size() / 2, changedRows.size() - 1}) {
        Area area;
        area.width = std::min(64, whole.width);
        area.height = std::min(16, whole.height);
        area.left = whole.left + std::clamp(changedColumns[pick] - area.width / 2, 0, whole.width - area.width);
        area.top = whole.top + std::clamp(changedRows[pick] - area.height / 2, 0, whole.height - area.height);
        watched.push_back(area);
    }

    std::vector<double> milliseconds;
    double cpuBefore = ProcessCpuMs(child);
    for (int press = 2; press < presses + 2; ++press) {
        std::vector<std::vector<uint32_t>> previous;
        for (const Area &area : watched)
            previous.push_back(Read(display, area));
        std::vector<bool> changed(watched.size(), false);
        size_t left = watched.size();
        double sent = NowSeconds();
        TypeKey(display, keys[static_cast<size_t>(press) % keys.size()]);
        while (left > 0) {
            for (size_t i = 0; i < watched.size(); ++i)
                if (!changed[i] && Read(display, watched[i]) != previous[i]) {
                    changed[i] = true;
                    --left;
                }
            if (NowSeconds() - sent > 2) {
                for (size_t i = 0; i < watched.size(); ++i)
                    if (!changed[i])
                        fprintf(stderr, "molv-key-latency: key %d left %dx%d+%d+%d unchanged\n", press,
                                watched[i].width, watched[i].height, watched[i].left, watched[i].top);
                Fail("a key did not change the watched parts of the window");
            }
        }
        milliseconds.push_back((NowSeconds() - sent) * 1000);
        SleepMs(settleMs);
    }
    double cpuPerKey = (ProcessCpuMs(child) - cpuBefore) / presses;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    printf("presses=%d min_ms=%.3f median_ms=%.3f max_ms=%.3f window=%dx%d rows_changed=%zu cpu_ms_per_key=%.3f\n",
           presses, *std::min_element(milliseconds.begin(), milliseconds.end()), Median(milliseconds),
           *std::max_element(milliseconds.begin(), milliseconds.end()), whole.width, whole.height,
           changedRows.size(), cpuPerKey);
    XCloseDisplay(display);
    return 0;
}
