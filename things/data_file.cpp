// SPDX-License-Identifier: GPL-2.0-or-later
// The one open thing extract file: opening, line reads, formatted writes and
// closing, with the text-mode rules applied the same way on every host.
//
// Text mode is done by hand so that a file reads and writes alike everywhere:
// a newline goes out as CR LF; on reading, a CR is dropped wherever it stands
// (a file edited on either kind of system reads the same) and 0x1A, the old
// end-of-file mark, ends the file.
//
// An output file is written under a temporary name beside its target and
// moved over the target only once it is complete and closed, so a failed
// write never leaves a half-written file and never damages the file that was
// there (which may be the input file itself). Through symbolic links the file
// they lead to is written, and the links stay.
#include "things/things.h"
#include "base/errors.h"
#include "base/replace_file.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE *dataFile = nullptr;
char lineBuffer[lineBufferSize];
int32_t dataLineNumber = 0;

// State of the open data file, set by OpenInputFile or CreateOutputFile.
static bool dataFileIsOutput = false;
static bool inputEnded = false;
static int32_t nextLineNumber = 1;            // the line the next read starts on
static const char *outputName = nullptr;      // the name as given, for messages
static bool replacing = false;                // the output goes through replacement
static ReplacingFile replacement;             // the output under its temporary name

static bool IsDirectory(FILE *file)
{
    struct stat status;
    return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

void OpenInputFile(const char *name)
{
    dataFile = fopen(name, "rb");
    if (dataFile != nullptr && IsDirectory(dataFile)) {
        fclose(dataFile);
        dataFile = nullptr;
    }
    if (dataFile == nullptr)
        ProgramError("unable to open input file \"%s\"", name);
    dataFileIsOutput = false;
    inputEnded = false;
    dataLineNumber = 0;
    nextLineNumber = 1;
}

static char *CopyText(const char *text)
{
    size_t length = strlen(text) + 1;
    char *copy = static_cast<char *>(MustAlloc(length));
    memcpy(copy, text, length);
    return copy;
}

// Removes the temporary file, if one is being written, before a failure ends
// the run.
static void AbandonOutput()
{
    if (replacing)
        AbandonReplacingFile(replacement);
    else if (dataFile != nullptr)
        fclose(dataFile);
    dataFile = nullptr;
    replacing = false;
}

[[noreturn]] static void CannotCreate(const char *name)
{
    AbandonOutput();
    ProgramError("unable to create output file \"%s\"", name);
}

[[noreturn]] static void WriteFailed()
{
    AbandonOutput();
    ProgramError("error writing output file \"%s\"", outputName);
}

bool NamesSameFile(const char *first, const char *second)
{
    struct stat a, b;
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where a file written under name lands: the file itself, or the file its
// symbolic links lead to, which need not exist yet (a link that leads nowhere
// gets its target made). exists and status tell about that file. None when
// the links go round in a loop or too deep.
static char *ResolveTarget(const char *name, bool &exists, struct stat &status)
{
    exists = stat(name, &status) == 0;
    char path[PATH_MAX];
    if (exists)
        return CopyText(realpath(name, path) != nullptr ? path : name);
    if (strlen(name) >= sizeof path)
        return CopyText(name);
    strcpy(path, name);
    for (int depth = 0; depth < 40; ++depth) {
        struct stat link;
        if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode))
            return CopyText(path);
        char target[PATH_MAX];
        ssize_t length = readlink(path, target, sizeof target - 1);
        if (length < 0)
            return nullptr;
        target[length] = '\0';
        // A relative link is read from the folder that holds the link.
        const char *slash = strrchr(path, '/');
        size_t folderLength = target[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
        if (folderLength + static_cast<size_t>(length) >= sizeof path)
            return nullptr;
        memcpy(path + folderLength, target, static_cast<size_t>(length) + 1);
    }
    return nullptr;
}

// The folder that holds path: everything before its last slash.
static char *FolderOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        return CopyText(".");
    if (slash == path)
        return CopyText("/");
    char *folder = CopyText(path);
    folder[slash - path] = '\0';
    return folder;
}

// Asked for the user the program runs as, not the one who started it.
static bool MayAccess(const char *path, int how)
{
    return faccessat(AT_FDCWD, path, how, AT_EACCESS) == 0;
}

void CheckOutputWritable(const char *name)
{
    bool exists;
    struct stat status;
    const char *target = ResolveTarget(name, exists, status);
    if (target != nullptr && exists) {
        if (!S_ISDIR(status.st_mode) && MayAccess(target, W_OK))
            return;
    } else if (target != nullptr) {
        const char *folder = FolderOf(target);
        struct stat folderStatus;
        if (stat(folder, &folderStatus) == 0 && S_ISDIR(folderStatus.st_mode) && MayAccess(folder, W_OK | X_OK))
            return;
    }
    ProgramError("unable to create output file \"%s\"", name);
}

void CreateOutputFile(const char *name)
{
    dataFileIsOutput = true;
    outputName = name;
    replacing = false;

    bool exists;
    struct stat status;
    const char *target = ResolveTarget(name, exists, status);
    if (target == nullptr || (exists && S_ISDIR(status.st_mode)))
        CannotCreate(name);
    if (exists && !S_ISREG(status.st_mode)) {
        // A device or a pipe is written where it is: moving a file over it
        // would replace the node itself.
        dataFile = fopen(name, "wb");
        if (dataFile == nullptr)
            CannotCreate(name);
        return;
    }
    if (exists && !MayAccess(target, W_OK))
        CannotCreate(name);
    // Written beside the file that links lead to, so that the links stay.
    if (!BeginReplacingFile(replacement, target, NewFileMode()))
        CannotCreate(name);
    replacing = true;
    dataFile = replacement.stream;
}

const char *ReadDataLine()
{
    int length = 0;
    while (length < lineBufferSize - 1 && !inputEnded) {
        int c = getc_unlocked(dataFile);
        if (c == EOF || c == 0x1A) {
            inputEnded = true;
            break;
        }
        if (c == '\r')
            continue;
        lineBuffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    lineBuffer[length] = '\0';
    // A line longer than the buffer comes in several pieces, all on one line.
    dataLineNumber = nextLineNumber;
    if (length > 0 && lineBuffer[length - 1] == '\n')
        ++nextLineNumber;
    if (length == 0 || ferror(dataFile))
        ProgramError("error reading from input file");
    const char *p = lineBuffer;
    while (*p == ' ' || *p == '\n')
        ++p;
    if (*p == '\0')
        ProgramError("empty line read from input file");
    return lineBuffer;
}

void WriteDataText(const char *format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0 || length >= static_cast<int>(sizeof text))
        WriteFailed();
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n' && putc_unlocked('\r', dataFile) == EOF)
            WriteFailed();
        if (putc_unlocked(text[i], dataFile) == EOF)
            WriteFailed();
    }
}

void WriteDataBytes(const void *bytes, size_t count)
{
    if (count > 0 && fwrite(bytes, 1, count, dataFile) != count)
        WriteFailed();
}

void CloseDataFile()
{
    if (dataFile == nullptr)
        return;
    if (!dataFileIsOutput) {
        fclose(dataFile);
        dataFile = nullptr;
        return;
    }
    if (replacing) {
        dataFile = nullptr;
        replacing = false;
        if (!FinishReplacingFile(replacement))
            WriteFailed();
        return;
    }
    // A device or a pipe, written where it is.
    bool good = fflush(dataFile) == 0 && !ferror(dataFile);
    int closed = fclose(dataFile);
    dataFile = nullptr;
    if (!good || closed != 0)
        WriteFailed();
}
