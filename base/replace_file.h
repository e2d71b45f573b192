// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a whole file under a temporary name beside its target and moving it
// over the target once complete, so that it appears whole or not at all; or,
// where the folder takes no new file, writing a target that may be written
// in place.
#ifndef MOLV_DRIVER_REPLACE_FILE_H
#define MOLV_DRIVER_REPLACE_FILE_H

#include <climits>
#include <cstdio>
#include <sys/types.h>

// A file being written in place of its target. BeginReplacingFile fills it;
// the writer writes to stream; FinishReplacingFile or AbandonReplacingFile
// ends it.
struct ReplacingFile {
    FILE *stream;                       // open for writing until the end, else none
    const char *target;                 // where the file goes; the caller keeps it
    char temporaryPath[PATH_MAX + 16];  // the file being written, beside target; "" in place
    // In place: the target, open for writing, and the new contents, which
    // the stream gathers in memory until FinishReplacingFile.
    bool inPlace;
    int inPlaceDescriptor;
    char *inPlaceBytes;
    size_t inPlaceSize;
};

// Called by the writers of whole files (the thing file, grix's new WAD, the
// replay's screen shots): creates the temporary file beside target and opens
// its stream. When target is a plain file the new one takes its owner, group
// and mode, as far as this process may give them; otherwise it gets mode.
// When the folder refuses the temporary file for want of permission (EACCES
// or EPERM) but target is a plain file this process may write, target itself
// is opened, to be written in place (inPlace) once the new contents are
// complete; a link at target is never written through. On any other failure
// (a full disk, a read-only file system) target is left alone. Returns false
// with errno set when it cannot; nothing is then left behind.
bool BeginReplacingFile(ReplacingFile &file, const char *target, mode_t mode);

// Called once everything is written: flushes, syncs and closes the stream and
// renames the temporary file over the target. In place, it first reserves the
// disk space for the new contents, then writes them over the old ones and
// cuts the target to their length. Returns false with errno set (0 when only
// the stream knew of an error) when any step fails, after removing the
// temporary file; the target is then as it was, unless the writing in place
// itself failed after the space was reserved (a failing disk).
bool FinishReplacingFile(ReplacingFile &file);

// Called when a write failed: closes the stream and removes the temporary
// file (a target to be written in place is left as it was), keeping errno as
// the failure left it. Cannot fail.
void AbandonReplacingFile(ReplacingFile &file);

// Called for a file that replaces none: the mode a newly created file gets,
// 0666 less the process's umask. Cannot fail.
mode_t NewFileMode();

#endif
