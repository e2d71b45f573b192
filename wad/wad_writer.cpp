// SPDX-License-Identifier: GPL-2.0-or-later
// Laying out and writing a new PWAD.
#include "wad/wad_writer.h"
#include "base/little_endian.h"
#include "wad/layout.h"

#include <cstdint>
#include <cstring>

void BeginNewWad(NewWad &wad)
{
    wad.count = 0;
    wad.directoryOffset = wadHeaderBytes;
    wad.output = OutputFile{};
}

void AddNewWadLump(NewWad &wad, const char *name, const uint8_t *data, int32_t size)
{
    int i = wad.count++;
    wad.names[i] = name;
    wad.data[i] = data;
    wad.sizes[i] = size;
    wad.offsets[i] = wad.directoryOffset;
    wad.directoryOffset += size;
}

// Offsets are 32-bit; the lumps of a level may only reach this when the
// source's directory lets several of them share one huge region.
bool NewWadFits(const NewWad &wad)
{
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
        memset(entry + lumpEntryName, 0, lumpNameBytes);
        memcpy(entry + lumpEntryName, wad.names[i], strnlen(wad.names[i], lumpNameBytes));
    }

    WriteOutputBytes(wad.output, header, sizeof header);
    for (int i = 0; i < wad.count; ++i)
        WriteOutputBytes(wad.output, wad.data[i], static_cast<size_t>(wad.sizes[i]));
    WriteOutputBytes(wad.output, directory, static_cast<size_t>(wad.count) * lumpEntryBytes);
    CloseOutputFile(wad.output);
}
