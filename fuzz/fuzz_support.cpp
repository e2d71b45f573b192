// SPDX-License-Identifier: GPL-2.0-or-later
// The shared harness: the fuzz build's end of the process, output capture,
// scratch files and the reset between runs.
#include "fuzz/fuzz_support.h"
#include "base/errors.h"
#include "things/data_file.h"
#include "things/things.h"
#include "wad/wad.h"

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The run in progress: where its end jumps to and the code it ended with.
// Set by GuardedRun, used by EndProcess.
static jmp_buf *activeRun = nullptr;
static int endCode = 0;

// The program's end of the process in the fuzz build, linked in place of
// base/end_process.cpp: it returns to the guarded run instead of exiting.
void EndProcess(int code)
{
    fflush(stdout);
    if (activeRun == nullptr)
        Finding("process end with code %d outside a guarded run", code);
    endCode = code;
    jmp_buf *run = activeRun;
    activeRun = nullptr;
    longjmp(*run, 1);
}

int GuardedRun(void (*body)())
{
    jmp_buf run;
    if (setjmp(run) != 0)
        return endCode;
    activeRun = &run;
    body();
    activeRun = nullptr;
    return bodyReturned;
}

// Standard output while a capture runs: a stream over a fixed buffer. The
// program writes with printf, which goes through the stdout variable. The
// stream is opened once and wound back for each capture: a run makes several
// captures, and clearing the buffer for each was a large part of a short run.
static char captureBuffer[1 << 16];
static FILE *captureStream = nullptr;
static FILE *realStdout = nullptr;

void BeginCapture()
{
    fflush(stdout);
    if (captureStream == nullptr)
        captureStream = fmemopen(captureBuffer, sizeof captureBuffer, "w");
    if (captureStream == nullptr || fseek(captureStream, 0, SEEK_SET) != 0)
        Finding("cannot capture standard output");
    clearerr(captureStream);
    realStdout = stdout;
    stdout = captureStream;
}

std::string EndCapture()
{
    fflush(stdout);
    long length = ftell(stdout);
    stdout = realStdout;
    if (length < 0 || static_cast<size_t>(length) >= sizeof captureBuffer)
        Finding("the program printed more than the capture holds");
    return std::string(captureBuffer, static_cast<size_t>(length));
}

// The scratch folder, made on first use and removed when the process ends.
static std::string scratchFolder;

static void RemoveScratch()
{
    DIR *folder = opendir(scratchFolder.c_str());
    if (folder == nullptr)
        return;
    while (dirent *entry = readdir(folder)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            unlink((scratchFolder + "/" + entry->d_name).c_str());
    }
    closedir(folder);
    rmdir(scratchFolder.c_str());
}

std::string ScratchPath(const char *name)
{
    if (scratchFolder.empty()) {
        // A memory file system keeps millions of small writes off the disk.
        const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        scratchFolder = std::string(base) + "/molv-fuzz-" + std::to_string(getpid());
        mkdir(scratchFolder.c_str(), 0700);
        atexit(RemoveScratch);
    }
    return scratchFolder + "/" + name;
}

// The scratch files written so far. Each stays open for the life of the
// process, above the descriptors a run uses (so that the descriptor check
// does not see it), and writing it again costs no lookup of its path. The
// program only ever reads these files, so the open one is always the one
// its path names.
struct ScratchFile {
    std::string path;
    int descriptor;
};
static std::vector<ScratchFile> scratchFiles;
constexpr int firstKeptDescriptor = 100;

static int ScratchDescriptor(const std::string &path)
{
    for (const ScratchFile &file : scratchFiles)
        if (file.path == path)
            return file.descriptor;
    int opened = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    int kept = opened < 0 ? -1 : fcntl(opened, F_DUPFD_CLOEXEC, firstKeptDescriptor);
    if (opened >= 0)
        close(opened);
    if (kept < 0)
        Finding("cannot write scratch file %s", path.c_str());
    scratchFiles.push_back({path, kept});
    return kept;
}

void WriteScratchFile(const std::string &path, const uint8_t *data, size_t size)
{
    int descriptor = ScratchDescriptor(path);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(descriptor, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            Finding("cannot write scratch file %s", path.c_str());
        done += static_cast<size_t>(n);
    }
    if (ftruncate(descriptor, static_cast<off_t>(size)) != 0)
        Finding("cannot write scratch file %s", path.c_str());
}

bool ReadWholeFile(const std::string &path, std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return true;
}

bool ScratchHolds(const char *text)
{
    ScratchPath("");
    DIR *folder = opendir(scratchFolder.c_str());
    if (folder == nullptr)
        return false;
    bool found = false;
    while (dirent *entry = readdir(folder))
        found = found || strstr(entry->d_name, text) != nullptr;
    closedir(folder);
    return found;
}

void ResetProgramState()
{
    if (lumpDirectory.wadStream != nullptr)
        fclose(lumpDirectory.wadStream);
    lumpDirectory = LumpDirectory{nullptr, nullptr, 0, -1};
    levelGeometry = LevelGeometry{};
    if (dataFile != nullptr)
        fclose(dataFile);
    dataFile = nullptr;
    thingList = ThingList{nullptr, nullptr, 0};
    ReleaseAllBlocks();
}

void Finding(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("FINDING: ", stderr);
    vfprintf(stderr, format, arguments);
    fputs("\n", stderr);
    va_end(arguments);
    abort();
}

// The lowest free descriptor, which moves up when one is left open. Copying
// an open descriptor finds it without the path lookup of an open.
static int LowestFreeDescriptor()
{
    int probe = fcntl(STDERR_FILENO, F_DUPFD, 0);
    if (probe < 0)
        probe = open("/dev/null", O_RDONLY);
    if (probe >= 0)
        close(probe);
    return probe;
}

// Taken at the start of each run: between runs libFuzzer itself may open
// descriptors that it keeps (the pipes to the symbolizer).
static int lowestFreeAtStart = -1;

void BeginDescriptorCheck()
{
    lowestFreeAtStart = LowestFreeDescriptor();
}

void CheckNoDescriptorLeak()
{
    int lowestFree = LowestFreeDescriptor();
    if (lowestFree != lowestFreeAtStart)
        Finding("file descriptor leak: lowest free descriptor %d, was %d", lowestFree,
                lowestFreeAtStart);
}

std::string ErrorLine(const std::string &message)
{
    return "Program Error: *** " + message + " ***\n";
}

// The checks of CheckedThingList, collecting the things into things when it
// is given; returns the length of the list.
static int WalkThingList(std::vector<ThingFields> *things)
{
    int length = 0;
    const Thing *last = nullptr;
    for (const Thing *t = thingList.head; t != nullptr; t = t->next) {
        if (length >= maxThings)
            Finding("the list does not end");
        if (things != nullptr)
            things->push_back({t->x, t->y, t->angle, t->type, t->when});
        ++length;
        last = t;
    }
    if (thingList.tail != last)
        Finding("tail is not the last thing of the list");
    if ((thingList.head == nullptr) != (thingList.tail == nullptr))
        Finding("head and tail disagree about an empty list");
    if (thingList.count != length)
        Finding("count %d, but the list holds %d things", thingList.count, length);
    return length;
}

std::vector<ThingFields> CheckedThingList()
{
    std::vector<ThingFields> things;
    WalkThingList(&things);
    return things;
}

int CheckedThingCount()
{
    return WalkThingList(nullptr);
}
