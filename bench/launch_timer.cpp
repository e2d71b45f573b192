// SPDX-License-Identifier: GPL-2.0-or-later
// molv-launch-timer: times a program from exec to its end, or to its first picture on the X display, with its peak memory.
//
//   molv-launch-timer [--runs N] [--cpu N]
//                     [--first-frame SECONDS [--watch-centre SIZE [--watch-at X,Y]] [--until-still MS]]
//                     [--wayland-window SECONDS] [--] PROGRAM ARG...
//
// Without --first-frame each run lasts from just before the fork until the
// child has ended (molv-replay with an empty key file ends right after its
// first screen). With --first-frame the X display of DISPLAY, which must
// show nothing but a black root window (Xvfb -br), is read back with
// XGetImage every half millisecond, and the run lasts until the first pixel
// that is not black: the moment the first picture reached the screen,
// however the program got it there. The child is then ended with SIGTERM.
// --watch-centre reads only a square of that size at the centre of the
// screen, for a program whose picture is known to show there: reading the
// whole screen keeps the X server busy and slows the program it serves.
// --watch-at puts the square's top left corner there instead, for a window
// that is not centred. --until-still times instead to the last change of the watched pixels
// before they stay the same for MS milliseconds: a program that first shows
// its empty window, its menus and panels, and only then its map, is timed to
// its map.
// --wayland-window times instead to the moment the sway of SWAYSOCK reports
// the child's window, which it does once the window's first picture has
// arrived and the window is mapped: the first picture on Wayland.
// --cpu runs the child on that one processor. Peak memory is
// the child's ru_maxrss from wait4, its processor time (user and system, all
// threads, to its end) ru_utime and ru_stime. Prints the median, the
// smallest and the largest time of the runs, the median and largest peak
// memory and the median processor time, as key=value pairs on one line.
#include "bench/sway_ipc.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sched.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static double NowSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The square of the screen that is read, centred on the screen unless
// watchedLeft is set (0 or more); size 0 for the whole screen. Set by main
// from --watch-centre and --watch-at.
static int watchedSize = 0;
static int watchedLeft = -1;
static int watchedTop = -1;

// True when any watched pixel of the root window is not black. When shown is
// given, the watched pixels are copied there.
static bool ScreenShowsSomething(Display *display, std::vector<uint32_t> *shown = nullptr)
{
    Window root = DefaultRootWindow(display);
    int width = DisplayWidth(display, DefaultScreen(display));
    int height = DisplayHeight(display, DefaultScreen(display));
    int left = 0, top = 0;
    if (watchedSize > 0 && watchedSize < width && watchedSize < height) {
        left = watchedLeft >= 0 ? std::min(watchedLeft, width - watchedSize) : (width - watchedSize) / 2;
        top = watchedTop >= 0 ? std::min(watchedTop, height - watchedSize) : (height - watchedSize) / 2;
        width = height = watchedSize;
    }
    XImage *image = XGetImage(display, root, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool found = false;
    if (shown != nullptr) {
        shown->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            uint32_t *to = shown->data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            if (image->bits_per_pixel == 32)
                memcpy(to, image->data + y * image->bytes_per_line, static_cast<size_t>(width) * 4);
            else
                for (int x = 0; x < width; ++x)
                    to[x] = static_cast<uint32_t>(XGetPixel(image, x, y));
        }
    }
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < height && !found; ++y) {
            const uint32_t *row = reinterpret_cast<const uint32_t *>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < width; ++x)
                if ((row[x] & 0xFFFFFFu) != 0) {
                    found = true;
                    break;
                }
        }
    } else {
        for (int y = 0; y < height && !found; ++y)
            for (int x = 0; x < width; ++x)
                if (XGetPixel(image, x, y) != 0) {
                    found = true;
                    break;
                }
    }
    XDestroyImage(image);
    return found;
}

static double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    int runs = 10;
    int cpu = -1;
    double frameTimeout = 0;   // 0: time to the end of the process
    double stillMs = 0;        // 0: time to the first picture
    double waylandTimeout = 0; // 0: not on Wayland
    int first = 1;
    while (first < argc && argv[first][0] == '-') {
        if (strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (strcmp(argv[first], "--runs") == 0 && first + 1 < argc) {
            runs = atoi(argv[first + 1]);
            first += 2;
        } else if (strcmp(argv[first], "--watch-centre") == 0 && first + 1 < argc) {
            watchedSize = atoi(argv[first + 1]);
            first += 2;
        } else if (strcmp(argv[first], "--cpu") == 0 && first + 1 < argc) {
            cpu = atoi(argv[first + 1]);
            first += 2;
        } else if (strcmp(argv[first], "--watch-at") == 0 && first + 1 < argc) {
            if (sscanf(argv[first + 1], "%d,%d", &watchedLeft, &watchedTop) != 2 || watchedLeft < 0 ||
                watchedTop < 0) {
                fprintf(stderr, "molv-launch-timer: --watch-at wants X,Y\n");
                return 2;
            }
            first += 2;
        } else if (strcmp(argv[first], "--until-still") == 0 && first + 1 < argc) {
            stillMs = atof(argv[first + 1]);
            first += 2;
        } else if (strcmp(argv[first], "--wayland-window") == 0 && first + 1 < argc) {
            waylandTimeout = atof(argv[first + 1]);
            first += 2;
        } else if (strcmp(argv[first], "--first-frame") == 0 && first + 1 < argc) {
            frameTimeout = atof(argv[first + 1]);
            first += 2;
        } else {
            fprintf(stderr, "molv-launch-timer: unknown option %s\n", argv[first]);
            return 2;
        }
    }
    if (first >= argc || runs < 1) {
        fprintf(stderr, "usage: molv-launch-timer [--runs N] [--cpu N] [--first-frame SECONDS [--watch-centre SIZE [--watch-at X,Y]] [--until-still MS]] [--wayland-window SECONDS] [--] PROGRAM ARG...\n");
        return 2;
    }
    Display *display = nullptr;
    if (frameTimeout > 0) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            fprintf(stderr, "molv-launch-timer: cannot open the X display\n");
            return 2;
        }
        if (ScreenShowsSomething(display)) {
            fprintf(stderr, "molv-launch-timer: the screen is not black before the first run\n");
            return 2;
        }
    }

    std::vector<double> seconds;
    std::vector<double> peakKilobytes;
    std::vector<double> cpuMilliseconds;
    int lastStatus = 0;
    for (int run = 0; run < runs; ++run) {
        int sway = -1;
        if (waylandTimeout > 0 && (sway = SwaySubscribeToWindows()) < 0) {
            fprintf(stderr, "molv-launch-timer: no sway answers at SWAYSOCK\n");
            return 2;
        }
        double start = NowSeconds();
        pid_t child = fork();
        if (child < 0) {
            perror("molv-launch-timer: fork");
            return 2;
        }
        if (child == 0) {
            // The program's own output is not part of the figure.
            if (freopen("/dev/null", "w", stdout) == nullptr)
                _exit(126);
            if (cpu >= 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                if (sched_setaffinity(0, sizeof set, &set) != 0)
                    _exit(126);
            }
            execvp(argv[first], argv + first);
            _exit(127);
        }
        double end = 0;
        if (sway >= 0) {
            bool shown = SwayWaitForWindow(sway, child, waylandTimeout);
            end = NowSeconds();
            close(sway);
            kill(child, shown ? SIGTERM : SIGKILL);
            if (!shown) {
                waitpid(child, nullptr, 0);
                fprintf(stderr, "molv-launch-timer: %s showed no window within %g s\n", argv[first], waylandTimeout);
                return 1;
            }
        }
        std::vector<uint32_t> shown;
        if (display != nullptr) {
            for (;;) {
                if (ScreenShowsSomething(display, &shown)) {
                    end = NowSeconds();
                    if (stillMs <= 0)
                        break;
                    // Until the picture has come to rest: the run ends at its
                    // last change.
                    std::vector<uint32_t> now;
                    double lastChange = end;
                    while (NowSeconds() - lastChange < stillMs / 1000) {
                        usleep(500);
                        ScreenShowsSomething(display, &now);
                        if (now != shown) {
                            lastChange = NowSeconds();
                            shown.swap(now);
                        }
                        if (lastChange - start > frameTimeout)
                            break;
                    }
                    end = lastChange;
                    break;
                }
                int status;
                if (waitpid(child, &status, WNOHANG) == child) {
                    fprintf(stderr, "molv-launch-timer: %s ended before showing anything\n", argv[first]);
                    return 1;
                }
                // A pause between reads leaves the X server free to serve the
                // program.
                usleep(500);
                if (NowSeconds() - start > frameTimeout) {
                    fprintf(stderr, "molv-launch-timer: %s showed nothing within %g s\n", argv[first],
                            frameTimeout);
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                    return 1;
                }
            }
            kill(child, SIGTERM);
        }
        int status = 0;
        rusage usage;
        while (wait4(child, &status, 0, &usage) < 0)
            if (errno != EINTR) {
                perror("molv-launch-timer: wait4");
                return 2;
            }
        if (display == nullptr && end == 0)
            end = NowSeconds();
        lastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        seconds.push_back(end - start);
        peakKilobytes.push_back(static_cast<double>(usage.ru_maxrss));
        cpuMilliseconds.push_back(1000.0 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0);
        if (display != nullptr) {
            // The next run starts on a black screen again.
            double wait = NowSeconds();
            while (ScreenShowsSomething(display))
                if (NowSeconds() - wait > 5) {
                    fprintf(stderr, "molv-launch-timer: the screen stays lit after the program ended\n");
                    return 1;
                }
        }
    }
    printf("runs=%d median_ms=%.2f min_ms=%.2f max_ms=%.2f median_peak_kb=%.0f max_peak_kb=%.0f median_cpu_ms=%.1f "
           "exit=%d\n",
           runs, 1000 * Median(seconds), 1000 * *std::min_element(seconds.begin(), seconds.end()),
           1000 * *std::max_element(seconds.begin(), seconds.end()), Median(peakKilobytes),
           *std::max_element(peakKilobytes.begin(), peakKilobytes.end()), Median(cpuMilliseconds), lastStatus);
    if (display != nullptr)
        XCloseDisplay(display);
    return 0;
}
