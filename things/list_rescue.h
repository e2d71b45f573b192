// SPDX-License-Identifier: GPL-2.0-or-later
// The thing list written where it can be when it cannot go where it should:
// the edits of a session whose save failed or was cut short.
#ifndef MOLV_THINGS_LIST_RESCUE_H
#define MOLV_THINGS_LIST_RESCUE_H

#include <cstddef>

// Called by the rescue of a cut session for its line and by WriteListTo:
// writes all count bytes, going on after an interrupted write. Safe in a
// signal handler; false when a write fails.
bool WriteWhole(int descriptor, const char *bytes, size_t count);

// Called by the rescue of a cut session and by RescueList: writes the list
// as a thing extract file to descriptor, syncs and closes it; true when all
// of it is on disk. Safe in a signal handler. Cannot fail otherwise.
bool WriteListTo(int descriptor);

// Called by molv when its save failed and by the rescue of a cut session
// when no OUTPUT.save can be made: writes the list to a new file of the
// state folder's "rescue" named after outputName, else to one of the
// temporary folder (NoteStateFolders must have run). True with the file's
// name in where when the list is there; false when no file could be made
// or written, which leaves none. Safe in a signal handler.
bool RescueList(const char *outputName, char *where, size_t size);

// Called through outputFailureRescue when molv's final save fails: notes the
// state folders and rescues the list as RescueList does.
bool RescueEditsOfFailedSave(const char *outputName, char *where, size_t size);

#endif
