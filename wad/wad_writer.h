// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a new PWAD: lumps laid out one after another behind the header,
// with the directory after them (wad/layout.h).
#ifndef MOLV_WAD_WAD_WRITER_H
#define MOLV_WAD_WAD_WRITER_H

#include "base/output_path.h"

#include <cstdint>

// The most lumps a new WAD holds: a level's marker and its ten lumps.
constexpr int maxNewWadLumps = 11;

// A new WAD being laid out and written. AddNewWadLump lays out each lump;
// the writer reads the rest. Data is the caller's and must stay until the
// file is written.
struct NewWad {
    int count;
    const char *names[maxNewWadLumps];
    const uint8_t *data[maxNewWadLumps];
    int32_t sizes[maxNewWadLumps];
    int64_t offsets[maxNewWadLumps];
    int64_t directoryOffset;        // where the directory goes: the end of the data
    OutputFile output;
};

// Called by grix's INCLUDE_THINGS: starts laying out an empty WAD. Cannot fail.
void BeginNewWad(NewWad &wad);
// Called by grix's INCLUDE_THINGS for each lump in order: adds it behind the
// lumps added before. More than maxNewWadLumps is a caller's error. Cannot fail.
void AddNewWadLump(NewWad &wad, const char *name, const uint8_t *data, int32_t size);
// Called once every lump is added: whether every offset of the file fits in
// the 32 bits of the directory. Cannot fail.
bool NewWadFits(const NewWad &wad);
// Called once the WAD is laid out and fits: creates the file. One that cannot
// be created ends the run with "unable to create output file".
void CreateNewWad(NewWad &wad, const char *fileName);
// Called after CreateNewWad: writes the header, the lumps and the directory
// and puts the file in place. A failed write ends the run with "error
// writing output file", the old file untouched.
void WriteNewWad(NewWad &wad);

#endif
