// SPDX-License-Identifier: GPL-2.0-or-later
// The output-path policy: links followed, writability asked for the right
// user, outputs that would replace a source refused, and the output written
// whole under a temporary name or not at all.
#include "base/output_path.h"
#include "base/errors.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static char *CopyText(const char *text)
{
    size_t length = strlen(text) + 1;
    char *copy = static_cast<char *>(MustAlloc(length));
    memcpy(copy, text, length);
    return copy;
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

// Removes the temporary file, if one is being written, before a failure ends
// the run.
static void AbandonOutput(OutputFile &file)
{
    if (file.replacing)
        AbandonReplacingFile(file.replacement);
    else if (file.stream != nullptr)
        fclose(file.stream);
    file.stream = nullptr;
    file.replacing = false;
}

[[noreturn]] static void CannotCreate(OutputFile &file)
{
    AbandonOutput(file);
    ProgramError("unable to create output file \"%s\"", file.name);
}

void FailOutputFile(OutputFile &file)
{
    AbandonOutput(file);
    ProgramError("error writing output file \"%s\"", file.name);
}

void OpenOutputFile(OutputFile &file, const char *name)
{
    file.stream = nullptr;
    file.name = name;
    file.replacing = false;

    bool exists;
    struct stat status;
    const char *target = ResolveTarget(name, exists, status);
    if (target == nullptr || (exists && S_ISDIR(status.st_mode)))
        CannotCreate(file);
    if (exists && !S_ISREG(status.st_mode)) {
        // A device or a pipe is written where it is: moving a file over it
        // would replace the node itself.
        file.stream = fopen(name, "wb");
        if (file.stream == nullptr)
            CannotCreate(file);
        return;
    }
    if (exists && !MayAccess(target, W_OK))
        CannotCreate(file);
    // Written beside the file that links lead to, so that the links stay.
    if (!BeginReplacingFile(file.replacement, target, NewFileMode()))
        CannotCreate(file);
    file.replacing = true;
    file.stream = file.replacement.stream;
}

void WriteOutputBytes(OutputFile &file, const void *bytes, size_t count)
{
    if (count > 0 && fwrite(bytes, 1, count, file.stream) != count)
        FailOutputFile(file);
}

void CloseOutputFile(OutputFile &file)
{
    if (file.replacing) {
        file.stream = nullptr;
        file.replacing = false;
        if (!FinishReplacingFile(file.replacement))
            FailOutputFile(file);
        return;
    }
    // A device or a pipe, written where it is.
    bool good = fflush(file.stream) == 0 && !ferror(file.stream);
    int closed = fclose(file.stream);
    file.stream = nullptr;
    if (!good || closed != 0)
        FailOutputFile(file);
}
