// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a whole file where no one sees it and putting it in place of its
// target once complete and on disk, so that it appears whole or not at all;
// or, where the folder takes no new file, writing a target that may be
// written in place, with a copy of its old contents kept until the new ones
// are on disk.
#ifndef MOLV_DRIVER_REPLACE_FILE_H
#define MOLV_DRIVER_REPLACE_FILE_H

#include "base/write_place.h"

#include <climits>
#include <cstdio>
#include <sys/types.h>

// Why BeginReplacingFile would not write a target at all.
enum ReplaceRefusal {
    replaceNotRefused,
    replaceForeignLink,   // a link the kernel's rule would not follow (FindWritePlace)
    replaceNotRegular,    // a folder, a pipe, a device or a socket, or a link to one
};

// A file being written in place of its target. BeginReplacingFile fills it;
// the writer writes to stream; FinishReplacingFile or AbandonReplacingFile
// ends it.
struct ReplacingFile {
    FILE *stream;                       // open for writing until the end, else none
    const char *target;                 // the name as given; the caller keeps it
    WritePlace place;                   // where the file goes
    ReplaceRefusal refusal;             // set when BeginReplacingFile refuses
    bool anonymous;                     // a file without a name until it is complete
    char temporaryName[NAME_MAX + 1];   // its name in place.folder while it has one, else ""
    // In place: the target, open for reading and writing, and the new
    // contents, which the stream gathers in memory until FinishReplacingFile.
    bool inPlace;
    int inPlaceDescriptor;
    char *inPlaceBytes;
    size_t inPlaceSize;
    // The copy of the old contents that a failed write in place leaves; "" none.
    char backupPath[PATH_MAX];
};

// Called by the writers of whole files (the thing file, grix's new WAD, the
// replay's screen shots): finds target's place (FindWritePlace), refuses a
// link of another user or a target that is no regular file (refusal, errno
// EPERM or EINVAL), and opens a new file in the target's folder: one without
// a name where the file system offers that, else one under a temporary name
// beside the target. When target exists the new file takes its owner, group
// and mode, as far as this process may give them; otherwise it gets mode.
// When the folder refuses a new file for want of permission (EACCES or
// EPERM) but target is a regular file this process may read and write, the
// target itself is opened, to be written in place (inPlace) once the new
// contents are complete. On any other failure (a full disk, a read-only file
// system) target is left alone. Returns false with errno set when it cannot;
// nothing is then left behind. With followLink false (the screen shots) a
// link at target is replaced by the file instead of leading to its place.
bool BeginReplacingFile(ReplacingFile &file, const char *target, mode_t mode, bool followLink = true);

// Called once everything is written: flushes and syncs the file, gives it
// the target's name and syncs the folder. In place, it reserves the disk
// space for the new contents, writes a synced copy of the old ones into the
// state folder's "backup" (NoteStateFolders), then writes the new contents
// over the old, cuts the target to their length, syncs it and removes the
// copy. Returns false with errno set (0 when only the stream knew of an
// error) when any step fails; the target is then as it was, unless the write
// in place itself failed, which leaves the copy and names it in backupPath.
bool FinishReplacingFile(ReplacingFile &file);

// Called when a write failed: closes the stream and removes the temporary
// file (a target to be written in place is left as it was), keeping errno as
// the failure left it. Cannot fail.
void AbandonReplacingFile(ReplacingFile &file);

// Called by a handler of SIGTERM, SIGHUP or SIGINT before the process ends:
// removes the temporary name of a file being written, if there is one. Safe
// in a signal handler. Where no one else handles those signals (grix), the
// writer installs a handler that does this and then ends the process as the
// signal would.
void RemovePendingTemporaryFile();

// Called for a file that replaces none: the mode a newly created file gets,
// 0666 less the process's umask. Cannot fail.
mode_t NewFileMode();

#endif
