// SPDX-License-Identifier: GPL-2.0-or-later
// The one way the tests run a program: its output collected, a hang ended,
// and on request a resource limit, another user or a traced read.
#ifndef MOLV_TESTS_PROCESS_H
#define MOLV_TESTS_PROCESS_H

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// How a program runs beyond its command line.
struct RunOptions {
    std::vector<std::string> environment;   // extra entries "NAME=value"
    std::string workingDir;                 // "" keeps the test's own
    // Writes past this size fail with EFBIG instead of killing the program.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool asNobody = false;                  // drop root for the user and group nobody
    // When shrinkPath is set, the program is traced and that file is cut to
    // shrinkTo bytes just before the program's shrinkAtRead-th read from it.
    std::string shrinkPath;
    off_t shrinkTo = 0;
    int shrinkAtRead = 1;
    // A program still running after this long is killed (by an alarm that
    // survives exec), so that a hang fails its test instead of stalling the
    // suite; 0 lets it run.
    unsigned hangGuardSeconds = 120;
};

struct RunResult {
    int exitCode = -1;       // exit code, or 128 + signal number
    std::string out;         // standard output
    std::string err;         // standard error
    bool shrunk = false;     // the file of shrinkPath was cut while the program had it open
    bool traceable = true;   // false when this host does not let a test trace a child
};

// Runs program with the given arguments (argv[0] is program) to its end.
// A program of this build (under BinaryPath) is started behind the words of
// the environment variable MOLV_RUN_PREFIX when it is set, here and in
// StartProgram: "valgrind --error-exitcode=99 ...", say.
RunResult RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                     const RunOptions &options = {});

// A program left running while the test works, its output going to files.
struct Background {
    pid_t pid = -1;
    int exitCode = -1;   // once it has ended
};

// Starts command (argv[0] first); standard error goes to errorFile, or with
// standard output when errorFile is "". keepFd stays open in the program.
Background StartProgram(const std::vector<std::string> &command, const RunOptions &options,
                        const std::string &outputFile, const std::string &errorFile = "", int keepFd = -1);

// Waits for the program to end; false when it is still running after limit.
bool WaitFor(Background &process, std::chrono::milliseconds limit);

// Kills the program if it still runs.
void Stop(Background &process);

// The command as another user (asNobody) can run it wherever the build and
// the test's files lie, even in folders others may not enter (a checkout in
// root's home, a folder of mode 0700): makes folder with mode 0755, copies
// into it the program and every file the command names that exists (its
// inputs), readable by all, and returns the command naming the copies.
std::vector<std::string> CopiesForOtherUsers(const std::vector<std::string> &command,
                                             const std::string &folder);

// The path of a program built by the project.
std::string BinaryPath(const std::string &name);

// The program of that name on PATH, or "".
std::string FindProgram(const std::string &name);

#endif
