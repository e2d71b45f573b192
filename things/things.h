// SPDX-License-Identifier: GPL-2.0-or-later
// Things and the exchange file: the one list of the level's things and the
// plain-text thing extract file it is read from and written to.
//
// Thing extract file, text with CR LF line ends:
//   VNH - THINGS
//   <count>
//   "%5d %5d %5d %5d %5d" x y angle type when     (count lines)
//   END
#ifndef MOLV_THINGS_H
#define MOLV_THINGS_H

#include <cstdint>

struct Thing {
    int16_t x;
    int16_t y;
    int16_t angle;   // degrees
    int16_t type;    // DOOM thing type number
    int16_t when;    // appearance flags, carried through untouched
    Thing *next;
};

// The one list of all things. count is kept by the callers: the reader sets
// it from the count line, the editing loop raises and lowers it.
struct ThingList {
    Thing *head;
    Thing *tail;
    int16_t count;
};

extern ThingList thingList;

// The most things a list can count.
constexpr int16_t maxThings = 32767;

// Called by the readers of the file and of grix's THINGS lump and by Ins:
// puts thing at the end of the list. Cannot fail.
void AppendThing(Thing *thing);
// Called by Del: takes thing out of the list; a thing not in it changes
// nothing. Cannot fail.
void RemoveThing(Thing *thing);
// Called by the tests of the list: empties it. Cannot fail.
void DiscardThings();

// Called by molv before the screen opens and by grix's INCLUDE_THINGS and
// CHECK_THINGS: reads the file inputFileName into the list, with a note
// of each line in thingLineNotes, and prints "Reading N things...". A file
// that cannot be opened, is no thing extract, has a bad count or ends early
// ends the run through ProgramError.
void ReadThingsFile(const char *inputFileName);
// Called by grix's CHECK_THINGS for a JSON report, which must be the whole
// of the output: ReadThingsFile without the "Reading" line.
void ReadThingsFileQuietly(const char *inputFileName);
// Called by molv after the editor closes and by grix's EXTRACT_THINGS: writes
// the list to the file outputFileName, or nothing when the list is empty.
// An output that cannot be created or written ends the run through
// ProgramError, the old file untouched.
void WriteThingsFile(const char *outputFileName);
// Called by molv when the editor kept the list: writes the thing file, or,
// when every thing was deleted, prints a line saying that nothing was written
// (the file's count must be at least 1), leaving any existing file as it is.
// Fails as WriteThingsFile does, but with the list first put in a rescue
// file (RescueEditsOfFailedSave), which the failure line names.
void SaveEditedThings(const char *outputFileName);

// The longest thing line FormatThingLine makes: five numbers of up to six
// characters, the spaces between them and CR LF.
constexpr int thingLineMax = 5 * 6 + 4 + 2;
// Called by the file writer and by the rescue of a cut session: formats one
// thing line as "%5d %5d %5d %5d %5d" with its CR LF into text (thingLineMax
// bytes) and returns its length. Safe in a signal handler: no library
// formatting. Cannot fail.
int FormatThingLine(const Thing *thing, char *text);
// Called by FormatThingLine and the rescue: value in decimal, right-aligned
// in width characters (wider when it needs more), into text (12 bytes at
// most) and returns the length. Safe in a signal handler. Cannot fail.
int FormatDecimal(int value, int width, char *text);

// Called by ReadThingsFile for each thing line: reads its five fields into
// thing (not its next). Cannot fail: a field the line lacks reads as 0.
void ParseThingLine(const char *line, Thing *thing);
// Called by ReadThingsFile for each thing line: whether the values
// ParseThingLine read from line are the values written there: exactly five
// numbers (an optional sign and digits each, within 16
// bits) between white space, each found where the columns put it.
bool ThingLineKeepsColumns(const char *line, const Thing *thing);

// Where each thing of the file came from. ReadThingsFile sets the notes of
// the file it read (thingList.count of them, in file order); molv and grix
// read them to refuse or report lines that do not keep to the columns.
struct ThingLineNote {
    int32_t line;   // 1-based line of the file
    bool keepsColumns;
};
extern ThingLineNote *thingLineNotes;

// Called by molv and INCLUDE_THINGS right after ReadThingsFile of
// inputFileName: a line that does not keep to the columns ends the run with
// "line N of "FILE" does not keep to the columns", since the thing it would
// place is not the thing the file shows.
void RefuseMisreadLines(const char *inputFileName);

#endif
