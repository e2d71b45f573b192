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

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

void AppendThing(Thing *thing);
void RemoveThing(Thing *thing);
void DiscardThings();

// Reads runSettings.inputFileName into the thing list and prints "Reading N
// things..."; the quiet form prints nothing, for a report that must be the
// whole of the output.
void ReadThingsFile();
void ReadThingsFileQuietly();
void WriteThingsFile();

// Reads the five fields of one thing line into thing (not its next).
void ParseThingLine(const char *line, Thing *thing);
// Whether the values ParseThingLine read from line are the values written
// there: exactly five numbers (an optional sign and digits each, within 16
// bits) between white space, each found where the columns put it.
bool ThingLineKeepsColumns(const char *line, const Thing *thing);

// Where each thing of the file came from. ReadThingsFile sets the notes of
// the file it read (thingList.count of them, in file order); grix reads them
// to refuse or report lines that do not keep to the columns, which molv
// itself reads as they come.
struct ThingLineNote {
    int32_t line;       // 1-based line of the file
    bool keepsColumns;
};
extern ThingLineNote *thingLineNotes;

// The one open data file and its line buffer.
constexpr int lineBufferSize = 512;
extern FILE *dataFile;
extern char lineBuffer[lineBufferSize];

// The 1-based line of the input file on which the text ReadDataLine last
// returned begins. Set by OpenInputFile and ReadDataLine; read by
// ReadThingsFile for its notes.
extern int32_t dataLineNumber;

void OpenInputFile(const char *name);
void CreateOutputFile(const char *name);
const char *ReadDataLine();
void WriteDataText(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes bytes as they stand (for binary output such as a WAD).
void WriteDataBytes(const void *bytes, size_t count);
void CloseDataFile();

#endif
