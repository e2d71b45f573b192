// SPDX-License-Identifier: GPL-2.0-or-later
// Where a file to be written lies: its name followed through the links the
// kernel's protected-symlinks rule would follow, and no others.
#ifndef MOLV_BASE_WRITE_PLACE_H
#define MOLV_BASE_WRITE_PLACE_H

#include <climits>
#include <sys/stat.h>

// A file's place: the folder that holds it, open, and its name there, which
// is never a link. Every later step works relative to the open folder, so a
// folder or a link swapped in after the walk is never followed.
struct WritePlace {
    int folder;                // open for reading, or with O_PATH only; -1 when none
    char name[NAME_MAX + 1];   // "." when the name ends at a folder
    bool exists;
    struct stat status;   // of the file when it exists (a link only when not followed)
};

enum PlaceOutcome {
    placeFound,         // folder and name are set
    placeForeignLink,   // a link the rule would not follow stands on the way
    placeFailed,        // errno tells why (a missing folder, a loop of links)
};

// Called by the writer of whole files, the output checks and the trace: walks
// path a name at a time. A link is followed only when the user running the
// program owns it, or the owner of the folder that holds it does, or that
// folder is neither sticky nor writable by others: that is the kernel's rule
// (a little stricter), applied here whether or not the system has it on,
// since root would otherwise follow a link any user left in a shared folder.
// With followLast false a link at the end of path is the place itself, to be
// replaced, not followed. On placeFound the caller owns place.folder and gives it back with
// LeaveWritePlace. Cannot fail otherwise.
PlaceOutcome FindWritePlace(const char *path, WritePlace &place, bool followLast = true);

// Closes the folder of a place found; a place not found is left alone.
void LeaveWritePlace(WritePlace &place);

// The folder of place open for reading, so that it can be listed (the walk
// may hold it with O_PATH only); -1 with errno set when it may not be read.
int OpenPlaceFolder(const WritePlace &place);

// Called once a file of the place has its name: syncs the folder, so that
// the name is on the disk. True as well where this user may not read the
// folder (it cannot sync it); false with errno set when the sync fails.
bool SyncPlaceFolder(const WritePlace &place);

// Called by the replay for its trace, which is written as it goes rather
// than replaced: opens path for writing from its start by the same rules,
// creating it (0666 less the umask) when missing. Returns the descriptor, or
// -1 with outcome placeForeignLink, or placeFailed and errno set (EINVAL for
// a place that is no regular file). Never waits for a reader.
int OpenPlaceForWriting(const char *path, PlaceOutcome &outcome);

#endif
