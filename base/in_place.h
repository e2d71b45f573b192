// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a target in place, for the writer of whole files alone.
#ifndef MOLV_BASE_IN_PLACE_H
#define MOLV_BASE_IN_PLACE_H

#include "base/replace_file.h"

// Called by BeginReplacingFile when the folder takes no new file: opens the
// regular file at file.place for reading and writing without following a
// link or waiting, and a stream that gathers the new contents in memory.
// False with errno set when it cannot (EACCES for anything but a regular
// file).
bool OpenInPlace(ReplacingFile &file);

// Called by FinishReplacingFile: reserves the room, copies the old contents
// to the state folder's backup, writes the new ones over them and removes
// the copy once they are on disk. False with errno set on a failure; the
// copy then stays (and file.backupPath names it) only when the target's
// bytes may have changed.
bool WriteInPlace(ReplacingFile &file);

// Closes what writing in place holds open; errno is kept. Cannot fail.
void EndInPlace(ReplacingFile &file);

#endif
