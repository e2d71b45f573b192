// SPDX-License-Identifier: GPL-2.0-or-later
// Entry point of molv-replay: the program run from a key file, without a display.
#include "base/errors.h"
#include "driver/run.h"
#include "platform/headless/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Turns a command line into a headless run: leading options name the key file, the shot folder and
// the trace, and the rest becomes the program's own arguments. main clears the replay state, sets
// the folder, parses the keys, opens the trace, then ends the process with RunMolv's result. The
// reset must come first because it would wipe what the others set, and the folder before the keys
// because a shot step is refused while none is set. Option mistakes go through Refuse, which adds
// the usage line; file failures go through Fail, which does not.
static const char usageText[] = "usage: molv-replay --keys FILE [--shots DIR] [--trace FILE] [--] ARG...\n";

static int Refuse(const std::string &message)
{
    fprintf(stderr, "molv-replay: %s\n%s", message.c_str(), usageText);
    return replayExitError;
}

static int Fail(const std::string &message)
{
    fprintf(stderr, "molv-replay: %s\n", message.c_str());
    return replayExitError;
}

// Appends to text, so the caller starts with an empty string; after a read error text may hold
// part of the file.
static bool ReadWholeFile(const char *path, std::string &text, std::string &error)
{
    FILE *file = fopen(path, "rbe");
    if (file == nullptr) {
        error = strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    bool failed = ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    int readErrno = errno;
    fclose(file);
    if (failed) {
        error = strerror(readErrno);
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    IgnoreBrokenPipe();
    const char *keysPath = nullptr;
    const char *shotFolder = nullptr;
    const char *tracePath = nullptr;
    int first = 1;
    // Options come first; the first other argument, or the one after "--",
    // starts the program's own command line.
    while (first < argc) {
        std::string option = argv[first];
        if (option == "--") {
            ++first;
            break;
        }
        // Points at the variable the option fills; one that is no longer null shows that the
        // option was given before.
        const char **slot = option == "--keys" ? &keysPath
                            : option == "--shots" ? &shotFolder
                            : option == "--trace" ? &tracePath
                                                  : nullptr;
        if (slot == nullptr) {
            // Only a leading "--" makes an unknown option an error: "-x" starts the program's
            // arguments instead.
            if (option.compare(0, 2, "--") == 0)
                return Refuse("unknown option \"" + option + "\"");
            break;
        }
        if (first + 1 >= argc)
            return Refuse("option " + option + " needs a value");
        if (*slot != nullptr)
            return Refuse("option " + option + " given twice");
        *slot = argv[first + 1];
        first += 2;
    }
    if (keysPath == nullptr)
        return Refuse("no key file given (--keys FILE)");

    ReplayReset();
    std::string error;
    if (shotFolder != nullptr && !ReplaySetShotFolder(shotFolder, error))
        return Fail(error);
    std::string keys;
    if (!ReadWholeFile(keysPath, keys, error))
        return Fail(std::string("cannot read key file \"") + keysPath + "\": " + error);
    if (!ReplayParseScript(keys, error))
        return Fail(std::string(keysPath) + ": " + error);
    if (tracePath != nullptr && !ReplayOpenTrace(tracePath, error))
        return Fail(error);

    // The program sees its own command line, named as this tool.
    static char programName[] = "molv-replay";
    std::vector<char *> arguments;
    arguments.push_back(programName);
    for (int i = first; i < argc; ++i)
        arguments.push_back(argv[i]);
    // An argument vector ends in a null pointer that the count leaves out: with one ARG it holds
    // three entries and the count is 2.
    arguments.push_back(nullptr);
    EndProcess(RunMolv(static_cast<int>(arguments.size()) - 1, arguments.data()));
}
