// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a whole file under a temporary name beside its target and moving it
// over the target once complete, so that it appears whole or not at all.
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
    char temporaryPath[PATH_MAX + 16];  // the file being written, beside target
};

// Called by the writers of whole files (the thing file, grix's new WAD, the
// replay's screen shots): creates the temporary file beside target with the
// given mode and opens its stream. Returns false with errno set when it
// cannot; nothing is then left behind.
bool BeginReplacingFile(ReplacingFile &file, const char *target, mode_t mode);

// Called once everything is written: flushes, syncs and closes the stream and
// renames the temporary file over the target. Returns false with errno set (0
// when only the stream knew of an error) when any step fails, after removing
// the temporary file; the target is then as it was.
bool FinishReplacingFile(ReplacingFile &file);

// Called when a write failed: closes the stream and removes the temporary
// file, keeping errno as the failure left it. Cannot fail.
void AbandonReplacingFile(ReplacingFile &file);

// Called for a file that replaces none: the mode a newly created file gets,
// 0666 less the process's umask. Cannot fail.
mode_t NewFileMode();

#endif
