// SPDX-License-Identifier: GPL-2.0-or-later
// The one open data file of the thing extract file's reader and writer: its
// lines read and written in text mode the same way on every host.
#ifndef MOLV_THINGS_DATA_FILE_H
#define MOLV_THINGS_DATA_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The one open data file and its line buffer.
constexpr int lineBufferSize = 512;
extern FILE *dataFile;
extern char lineBuffer[lineBufferSize];

// The 1-based line of the input file on which the text ReadDataLine last
// returned begins. Set by OpenInputFile and ReadDataLine; read by
// ReadThingsFile for its notes.
extern int32_t dataLineNumber;

// Called by ReadThingsFile: opens name for reading as the data file. A file
// that cannot be opened or is a folder ends the run with "unable to open
// input file".
void OpenInputFile(const char *name);
// Called by the writer of the thing file: opens name for writing as the data
// file, as OpenOutputFile does. One that cannot be created ends the run with
// "unable to create output file".
void CreateOutputFile(const char *name);
// Called by ReadThingsFile: the next line, its newline kept and CRs dropped.
// The end of the file or a read error ends the run with "error reading from
// input file", a line of blanks with "empty line read from input file".
const char *ReadDataLine();
// Called by the thing file writer: formatted text, each newline as CR LF. A
// failed write removes the temporary file and ends the run with "error
// writing output file".
void WriteDataText(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Called by the thing file writer for its formatted lines: bytes as they
// stand. A failed write removes the temporary file and ends the run with
// "error writing output file".
void WriteDataBytes(const void *bytes, size_t count);
// Called by every reader and writer when done: closes the data file; an output
// is flushed to disk and moved over its target. A failure there removes the
// temporary file and ends the run with "error writing output file".
void CloseDataFile();

#endif
