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

void ReadThingsFile();
void WriteThingsFile();
// Writes the list the editor kept: the thing file, or, when every thing was
// deleted, a line saying that nothing was written (the file's count must be
// at least 1), leaving any existing file as it is.
void SaveEditedThings();

// The longest thing line FormatThingLine makes: five numbers of up to six
// characters, the spaces between them and CR LF.
constexpr int thingLineMax = 5 * 6 + 4 + 2;
// Formats one thing line as "%5d %5d %5d %5d %5d" with its CR LF into text
// and returns its length. Safe in a signal handler: no library formatting.
int FormatThingLine(const Thing *thing, char *text);
// Formats value in decimal, right-aligned in width characters (wider when
// it needs more), into text and returns the length. Safe in a signal handler.
int FormatDecimal(int value, int width, char *text);

// Reads the five fields of one thing line into thing (not its next).
void ParseThingLine(const char *line, Thing *thing);

// The one open data file and its line buffer.
constexpr int lineBufferSize = 512;
extern FILE *dataFile;
extern char lineBuffer[lineBufferSize];

void OpenInputFile(const char *name);
void CreateOutputFile(const char *name);
// Ends the run with "unable to create output file" unless a file could be
// written under name: it exists and may be written, or its folder exists and
// may be written. Creates and changes nothing.
void CheckOutputWritable(const char *name);
// True when both names lead to one file (the same device and inode).
bool NamesSameFile(const char *first, const char *second);
const char *ReadDataLine();
void WriteDataText(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes bytes as they stand (for binary output such as a WAD).
void WriteDataBytes(const void *bytes, size_t count);
void CloseDataFile();

#endif
