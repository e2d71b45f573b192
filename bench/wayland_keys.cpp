// SPDX-License-Identifier: GPL-2.0-or-later
// molv-key-latency --wayland: the processor time a program spends on a key in a Wayland window.
#include "bench/key_latency.h"
#include "bench/sway_ipc.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The keyboard that types into the window: molv-wayland-keyboard beside
// this program, its commands through a pipe and its answers read back, so
// that each key has reached the compositor before the next is timed.
struct KeyboardProcess {
    pid_t pid;
    FILE *commands;
    FILE *answers;
};

static KeyboardProcess StartKeyboard()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        Fail("cannot find this program's folder");
    self[n] = '\0';
    std::string keyboard = std::string(self).substr(0, std::string(self).rfind('/')) + "/molv-wayland-keyboard";
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        Fail("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(keyboard.c_str(), keyboard.c_str(), "us", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    KeyboardProcess process = {pid, fdopen(in[1], "w"), fdopen(out[0], "r")};
    char line[64];
    if (fgets(line, sizeof line, process.answers) == nullptr || strcmp(line, "ready\n") != 0)
        Fail("the Wayland keyboard did not start");
    return process;
}

static void Type(KeyboardProcess &keyboard, const std::string &key)
{
    char line[64];
    fprintf(keyboard.commands, "%s\n", key.c_str());
    fflush(keyboard.commands);
    if (fgets(line, sizeof line, keyboard.answers) == nullptr)
        Fail("the Wayland keyboard stopped at ", key.c_str());
}

// The program's processor time so far, all its threads, in milliseconds.
static double CpuMs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE *file = fopen(path, "r");
    if (file == nullptr)
        Fail("the program ended");
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = '\0';
    // The fields after the command name, which is in parentheses.
    const char *at = strrchr(text, ')');
    unsigned long user = 0, system = 0;
    if (at == nullptr || sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        Fail("cannot read the program's processor time");
    return 1000.0 * static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

static long PeakKilobytes(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE *file = fopen(path, "r");
    long peak = 0;
    char line[256];
    while (file != nullptr && fgets(line, sizeof line, file) != nullptr)
        if (strncmp(line, "VmHWM:", 6) == 0)
            peak = atol(line + 6);
    if (file != nullptr)
        fclose(file);
    return peak;
}

double ProcessCpuMs(pid_t pid)
{
    return CpuMs(pid);
}

int MeasureWaylandKeys(const std::vector<std::string> &keys, int presses, double settleMs, double timeout,
                       char **command)
{
    KeyboardProcess keyboard = StartKeyboard();
    int sway = SwaySubscribeToWindows();
    if (sway < 0)
        Fail("no sway answers at SWAYSOCK");
    child = fork();
    if (child == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr)
            _exit(126);
        execvp(command[0], command);
        _exit(127);
    }
    if (!SwayWaitForWindow(sway, child, timeout))
        Fail(command[0], " showed no window in time");
    close(sway);
    // The first picture is left to settle, and the first two keys (the
    // first draws after the window's start) are not counted.
    usleep(500000);
    Type(keyboard, keys[0]);
    Type(keyboard, keys[1 % keys.size()]);
    usleep(static_cast<useconds_t>(settleMs * 3000));
    double before = CpuMs(child);
    for (int press = 2; press < presses + 2; ++press) {
        Type(keyboard, keys[static_cast<size_t>(press) % keys.size()]);
        usleep(static_cast<useconds_t>(settleMs * 1000));
    }
    usleep(static_cast<useconds_t>(settleMs * 3000));
    double perKey = (CpuMs(child) - before) / presses;
    long peak = PeakKilobytes(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    fclose(keyboard.commands);
    waitpid(keyboard.pid, nullptr, 0);
    printf("presses=%d cpu_ms_per_key=%.3f peak_kb=%ld\n", presses, perKey, peak);
    return 0;
}
