// SPDX-License-Identifier: GPL-2.0-or-later
// Where an output file goes and how it is written: through its links, under
// a temporary name beside its target, and never over a program's own source.
#ifndef MOLV_BASE_OUTPUT_PATH_H
#define MOLV_BASE_OUTPUT_PATH_H

#include "base/replace_file.h"

#include <cstddef>
#include <cstdio>

// An output being written. OpenOutputFile fills it; the writer writes to
// stream; CloseOutputFile or FailOutputFile ends it. A regular file (or one
// yet to be made) is written under a temporary name beside the file its
// symbolic links lead to and moved over it only once complete, so a failed
// write never leaves a half-written file and never damages the one that was
// there; the links stay. A device or a pipe is written where it is.
struct OutputFile {
    FILE *stream;               // open until the end, else none
    const char *name;           // the name as given, for messages
    bool replacing;             // written through replacement
    ReplacingFile replacement;  // the output under its temporary name
};

// Called by molv and grix to refuse an output that would replace one of their
// sources: true when both names lead to one file (the same device and inode).
// Cannot fail: a name that leads nowhere is no file.
bool NamesSameFile(const char *first, const char *second);
// Called by molv right after the input is read, before the screen opens:
// ends the run with "unable to create output file" unless a file could be
// written under name (through its links): it exists and may be written, or
// its folder exists and may be written. Creates and changes nothing.
void CheckOutputWritable(const char *name);
// Called by the writers of the thing file and of a new WAD: opens name for
// writing into file. One that cannot be created ends the run with "unable to
// create output file".
void OpenOutputFile(OutputFile &file, const char *name);
// Called by the writers: bytes as they stand. A failed write ends the run as
// FailOutputFile does.
void WriteOutputBytes(OutputFile &file, const void *bytes, size_t count);
// Called by the writers when done: the output is flushed to disk and moved
// over its target. A failure there ends the run as FailOutputFile does.
void CloseOutputFile(OutputFile &file);
// Called by a writer whose write failed: removes the temporary file and ends
// the run with "error writing output file".
[[noreturn]] void FailOutputFile(OutputFile &file);

#endif
