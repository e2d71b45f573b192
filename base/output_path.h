// SPDX-License-Identifier: GPL-2.0-or-later
// Where an output file goes and how it is written: through the links the
// kernel's rule would follow, whole or not at all, only over a regular file
// and never over a program's own source.
#ifndef MOLV_BASE_OUTPUT_PATH_H
#define MOLV_BASE_OUTPUT_PATH_H

#include "base/replace_file.h"

#include <cstddef>
#include <cstdio>

// An output being written. OpenOutputFile fills it; the writer writes to
// stream; CloseOutputFile or FailOutputFile ends it. A regular file (or one
// yet to be made) is written beside the file its symbolic links lead to and
// put in its place only once complete and on disk (base/replace_file.h), so
// a failed write never leaves a half-written file and never damages the one
// that was there; the links stay. A link of another user where the kernel's
// rule would not follow it, and anything but a regular file, is refused.
struct OutputFile {
    FILE *stream;                // open until the end, else none
    const char *name;            // the name as given, for messages
    bool replacing;              // written through replacement
    ReplacingFile replacement;   // the output under its temporary name
};

// Called by molv and grix to refuse an output that would replace one of their
// sources: true when both names lead to one file (the same device and inode).
// Cannot fail: a name that leads nowhere is no file.
bool NamesSameFile(const char *first, const char *second);
// Called by molv right after the input is read, before the screen opens:
// ends the run with "output file "NAME" is a link of another user" or "...
// is not a regular file" as OpenOutputFile would, and with "unable to create
// output file" unless a file could be written under name (through its
// links): its folder takes new files and it is missing or may be written,
// or it may be read and written in place. Creates and changes nothing.
void CheckOutputWritable(const char *name);
// Called by the writers of the thing file and of a new WAD: opens name for
// writing into file. A link of another user, a target that is no regular
// file or one that cannot be created ends the run with its line.
void OpenOutputFile(OutputFile &file, const char *name);
// Called by the writers: bytes as they stand. A failed write ends the run as
// FailOutputFile does.
void WriteOutputBytes(OutputFile &file, const void *bytes, size_t count);
// Called by the writers when done: the output is flushed to disk and moved
// over its target. A failure there ends the run as FailOutputFile does.
void CloseOutputFile(OutputFile &file);
// Called by a writer whose source failed while it wrote: removes the
// temporary file and closes the output; the caller then ends the run with
// its own message. Cannot fail.
void AbandonOutputFile(OutputFile &file);
// Called by a writer whose write failed: removes the temporary file and ends
// the run with "error writing output file", naming the copy of the old
// contents that a failed write in place left.
[[noreturn]] void FailOutputFile(OutputFile &file);

// Set by molv's save of its edits, read by every failure of an output once
// it is open: puts the edits elsewhere, fills where with the name of their
// file and returns whether they are there; the failure line then says where
// they went, or that they are lost. None for grix, whose outputs can be made
// again from their sources.
extern bool (*outputFailureRescue)(const char *name, char *where, size_t size);

#endif
