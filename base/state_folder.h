// SPDX-License-Identifier: GPL-2.0-or-later
// The user's own state folder, where copies of files being overwritten and
// rescued edits go, and the system's temporary folder after it.
#ifndef MOLV_BASE_STATE_FOLDER_H
#define MOLV_BASE_STATE_FOLDER_H

#include <climits>
#include <cstddef>

// "$XDG_STATE_HOME/molv", else "$HOME/.local/state/molv" ("" when neither is
// set), and TMPDIR, else "/tmp". Set by NoteStateFolders; read by
// CreateStateFile and CreateTemporaryFile, which a signal handler may call
// and which may therefore not read the environment themselves.
extern char stateFolder[PATH_MAX];
extern char temporaryFolder[PATH_MAX];

// Called by molv before editing and by the writer before a file is written
// in place: fills stateFolder and temporaryFolder from the environment.
// Cannot fail.
void NoteStateFolders();

// Called by the writer in place (area "backup") and by the rescue of edits
// (area "rescue"); safe in a signal handler. Creates stateFolder/area (each
// new folder of mode 0700) and in it a new file of mode 0600 named after the
// last name of forName: its stem, "-", the date and time, and extension (or
// forName's own when extension is null), with "-2", "-3", ... before the
// extension when that is taken. where receives the name (cut to size).
// Returns the file open for writing, or -1 with errno set.
int CreateStateFile(const char *area, const char *forName, const char *extension, char *where, size_t size);

// Called by the rescue of edits when the state folder takes none: the same
// in temporaryFolder, the name starting with "molv-rescue-". Safe in a
// signal handler; -1 with errno set when it cannot.
int CreateTemporaryFile(const char *forName, const char *extension, char *where, size_t size);

// Called after a new file is written and synced (a backup, a rescue file,
// OUTPUT.save): syncs the folder that holds path, so that the file's name is
// on the disk too. Safe in a signal handler; false when it fails.
bool SyncFolderOf(const char *path);

#endif
