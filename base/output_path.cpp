// SPDX-License-Identifier: GPL-2.0-or-later
// The output-path policy: links followed only where the kernel's rule would,
// only regular files written, writability asked for the right user, outputs
// that would replace a source refused, and the output written whole or not
// at all.
#include "base/output_path.h"
#include "base/errors.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool (*outputFailureRescue)(const char *name, char *where, size_t size) = nullptr;

bool NamesSameFile(const char *first, const char *second)
{
    struct stat a, b;
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Asked for the user the program runs as, not the one who started it.
static bool MayAccess(const WritePlace &place, const char *name, int how)
{
    return faccessat(place.folder, name, how, AT_EACCESS) == 0;
}

void CheckOutputWritable(const char *name)
{
    WritePlace place;
    PlaceOutcome outcome = FindWritePlace(name, place);
    if (outcome == placeForeignLink)
        ProgramError("output file \"%s\" is a link of another user", name);
    bool good = false;
    if (outcome == placeFound) {
        bool regular = !place.exists || S_ISREG(place.status.st_mode);
        bool folderTakesFiles = MayAccess(place, ".", W_OK | X_OK);
        // A file the folder takes no new file beside is written in place,
        // after a copy of it is made: it must be readable as well.
        if (place.exists)
            good = MayAccess(place, place.name, folderTakesFiles ? W_OK : R_OK | W_OK);
        else
            good = folderTakesFiles;
        LeaveWritePlace(place);
        if (!regular)
            ProgramError("output file \"%s\" is not a regular file", name);
    }
    if (!good)
        ProgramError("unable to create output file \"%s\"", name);
}

// Removes the temporary file, if one is being written, before a failure ends
// the run.
static void AbandonOutput(OutputFile &file)
{
    if (file.replacing)
        AbandonReplacingFile(file.replacement);
    file.stream = nullptr;
    file.replacing = false;
}

// The one failure line of an output: what failed, where a copy of the old
// contents waits when a write in place failed, and where the edits went when
// the caller keeps them (outputFailureRescue).
[[noreturn]] static void EndOutput(OutputFile &file, const char *format)
{
    AbandonOutput(file);
    char what[PATH_MAX + 64];
    snprintf(what, sizeof what, format, file.name);
    char backup[PATH_MAX + 64] = "";
    if (file.replacement.backupPath[0] != '\0')
        snprintf(backup, sizeof backup, ", its old contents kept in \"%s\"", file.replacement.backupPath);
    char rescue[PATH_MAX + 64] = "";
    char where[PATH_MAX];
    if (outputFailureRescue != nullptr && outputFailureRescue(file.name, where, sizeof where))
        snprintf(rescue, sizeof rescue, ", edits saved to \"%s\"", where);
    else if (outputFailureRescue != nullptr)
        snprintf(rescue, sizeof rescue, ", edits lost: no file could be written");
    ProgramError("%s%s%s", what, backup, rescue);
}

void AbandonOutputFile(OutputFile &file)
{
    AbandonOutput(file);
}

void FailOutputFile(OutputFile &file)
{
    EndOutput(file, "error writing output file \"%s\"");
}

void OpenOutputFile(OutputFile &file, const char *name)
{
    file.stream = nullptr;
    file.name = name;
    file.replacing = false;
    if (!BeginReplacingFile(file.replacement, name, NewFileMode())) {
        if (file.replacement.refusal == replaceForeignLink)
            EndOutput(file, "output file \"%s\" is a link of another user");
        if (file.replacement.refusal == replaceNotRegular)
            EndOutput(file, "output file \"%s\" is not a regular file");
        EndOutput(file, "unable to create output file \"%s\"");
    }
    file.replacing = true;
    file.stream = file.replacement.stream;
    // A file this user may not write is not replaced, though its folder would let it.
    const WritePlace &place = file.replacement.place;
    if (place.exists && !file.replacement.inPlace && !MayAccess(place, place.name, W_OK))
        EndOutput(file, "unable to create output file \"%s\"");
}

void WriteOutputBytes(OutputFile &file, const void *bytes, size_t count)
{
    if (count > 0 && fwrite(bytes, 1, count, file.stream) != count)
        FailOutputFile(file);
}

void CloseOutputFile(OutputFile &file)
{
    file.stream = nullptr;
    file.replacing = false;
    if (!FinishReplacingFile(file.replacement))
        FailOutputFile(file);
}
