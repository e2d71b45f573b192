// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a new PWAD: lumps laid out one after another behind the header,
// with the directory after them (wad/layout.h).
#ifndef MOLV_WAD_WAD_WRITER_H
#define MOLV_WAD_WAD_WRITER_H

#include "base/output_path.h"
#include "wad/wad.h"

#include <cstdint>

// The most lumps a new WAD holds: a level's marker and its ten lumps.
constexpr int maxNewWadLumps = 11;

// A new WAD being laid out and written. AddNewWadLump and AddCopiedWadLump
// lay out each lump; the writer reads the rest. Data is the caller's and must
// stay until the file is written.
struct NewWad {
    int count;
    const char *names[maxNewWadLumps];
    const uint8_t *data[maxNewWadLumps];
    // The lump of the open WAD whose bytes are copied, when data is none: a
    // lump is copied through a small buffer, never held whole.
    const LumpEntry *sources[maxNewWadLumps];
    int32_t sizes[maxNewWadLumps];
    int64_t offsets[maxNewWadLumps];
    int64_t directoryOffset;   // where the directory goes: the end of the data
    OutputFile output;
};

// Called by grix's INCLUDE_THINGS: starts laying out an empty WAD. Cannot fail.
void BeginNewWad(NewWad &wad);
// Called by grix's INCLUDE_THINGS for each lump in order: adds it behind the
// lumps added before. More than maxNewWadLumps is a caller's error. Cannot fail.
void AddNewWadLump(NewWad &wad, const char *name, const uint8_t *data, int32_t size);
// Called by grix's INCLUDE_THINGS for a lump taken as it stands: adds source,
// a lump of the open WAD that lies within the file, as AddNewWadLump does;
// its bytes are copied from the WAD when the file is written. Cannot fail.
void AddCopiedWadLump(NewWad &wad, const LumpEntry *source);
// Called once every lump is added: whether every offset of the file fits in
// the 32 bits of the directory. Cannot fail.
bool NewWadFits(const NewWad &wad);
// Called once the WAD is laid out and fits: creates the file. One that cannot
// be created ends the run with "unable to create output file".
void CreateNewWad(NewWad &wad, const char *fileName);
// Called after CreateNewWad, with the WAD of the copied lumps still open:
// writes the header, the lumps and the directory and puts the file in place.
// A failed write ends the run with "error writing output file", a failed
// read of the WAD with "error reading WAD file" (or "WAD file positioning
// error"), the old file untouched either way.
void WriteNewWad(NewWad &wad);

#endif
