// SPDX-License-Identifier: GPL-2.0-or-later
// Laying out and writing a new PWAD.
#include "wad/wad_writer.h"
#include "base/errors.h"
#include "base/little_endian.h"
#include "wad/layout.h"
#include "wad/wad.h"

#include <cstdint>
#include <cstring>

// Lays out a PWAD in memory, then writes it front to back in one pass. Adding lumps only records
// pointers, sizes and offsets, while directoryOffset keeps the running end of the data. The calls
// go from BeginNewWad through the adds and NewWadFits to CreateNewWad and WriteNewWad. Lump bytes
// come from the caller's memory or in pieces from the open source WAD.
void BeginNewWad(NewWad &wad)
{
    wad.count = 0;
    wad.directoryOffset = wadHeaderBytes;
    wad.output = OutputFile{};
}

// The name and data pointers are kept, not copied. After a 12-byte header, lumps of 0 and 100
// bytes both get offset 12, and the directory moves to 112.
void AddNewWadLump(NewWad &wad, const char *name, const uint8_t *data, int32_t size)
{
    int i = wad.count++;
    wad.names[i] = name;
    wad.data[i] = data;
    wad.sources[i] = nullptr;
    wad.sizes[i] = size;
    wad.offsets[i] = wad.directoryOffset;
    wad.directoryOffset += size;
}

void AddCopiedWadLump(NewWad &wad, const LumpEntry *source)
{
    AddNewWadLump(wad, source->name, nullptr, source->size);
    // Set after the add, which clears the slot and has already raised count.
    wad.sources[wad.count - 1] = source;
}

// The new file goes with the source that failed, so that nothing half-made
// is left.
[[noreturn]] static void SourceFailed(NewWad &wad, const char *message)
{
    // Must come first, as ProgramError does not return.
    AbandonOutputFile(wad.output);
    ProgramError("%s", message);
}

static void CopyLump(NewWad &wad, const LumpEntry *source)
{
    static uint8_t buffer[1 << 16];
    FILE *stream = lumpDirectory.wadStream;
    // An empty lump's offset is never used, so it need not be a valid position.
    if (source->size > 0 && fseeko(stream, source->offset, SEEK_SET) != 0)
        SourceFailed(wad, "WAD file positioning error");
    for (int32_t left = source->size; left > 0;) {
        // A lump of 150,000 bytes goes in pieces of 65,536, 65,536 and 18,928.
        size_t count = left < static_cast<int32_t>(sizeof buffer) ? static_cast<size_t>(left) : sizeof buffer;
        if (fread(buffer, 1, count, stream) != count)
            SourceFailed(wad, "error reading WAD file");
        WriteOutputBytes(wad.output, buffer, count);
        left -= static_cast<int32_t>(count);
    }
}

// Offsets are 32-bit; the lumps of a level may only reach this when the
// source's directory lets several of them share one huge region.
bool NewWadFits(const NewWad &wad)
{
    // Tests the end of the directory, which no lump offset exceeds, so one comparison covers them
    // all and the 32-bit casts in WriteNewWad lose nothing.
    return wad.directoryOffset + int64_t{lumpEntryBytes} * wad.count <= INT32_MAX;
}

void CreateNewWad(NewWad &wad, const char *fileName)
{
    OpenOutputFile(wad.output, fileName);
}

void WriteNewWad(NewWad &wad)
{
    uint8_t header[wadHeaderBytes];
    memcpy(header + wadHeaderId, "PWAD", 4);
    PutLittleLong(header + wadHeaderLumpCount, static_cast<uint32_t>(wad.count));
    PutLittleLong(header + wadHeaderDirectory, static_cast<uint32_t>(wad.directoryOffset));
    uint8_t directory[maxNewWadLumps * lumpEntryBytes];
    for (int i = 0; i < wad.count; ++i) {
        uint8_t *entry = directory + i * lumpEntryBytes;
        PutLittleLong(entry + lumpEntryOffset, static_cast<uint32_t>(wad.offsets[i]));
        PutLittleLong(entry + lumpEntrySize, static_cast<uint32_t>(wad.sizes[i]));
        // Zeroing first pads short names: THINGS gets two NULs, while a name of 8 characters fills
        // the field without one.
        memset(entry + lumpEntryName, 0, lumpNameBytes);
        memcpy(entry + lumpEntryName, wad.names[i], strnlen(wad.names[i], lumpNameBytes));
    }

    WriteOutputBytes(wad.output, header, sizeof header);
    // Writing in the order of the adds puts each lump at its recorded offset and the directory at
    // directoryOffset.
    for (int i = 0; i < wad.count; ++i) {
        if (wad.sources[i] != nullptr)
            CopyLump(wad, wad.sources[i]);
        else
            WriteOutputBytes(wad.output, wad.data[i], static_cast<size_t>(wad.sizes[i]));
    }
    WriteOutputBytes(wad.output, directory, static_cast<size_t>(wad.count) * lumpEntryBytes);
    CloseOutputFile(wad.output);
}
