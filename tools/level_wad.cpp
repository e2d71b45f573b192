// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the new WAD: the level's lumps as read, with the thing list as its
// THINGS.
#include "base/errors.h"
#include "things/things.h"
#include "tools/grix.h"
#include "wad/wad.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

constexpr int32_t headerBytes = 12;
constexpr int32_t entryBytes = 16;
constexpr int32_t thingBytes = 10;

static void PutShort(uint8_t *at, int16_t value)
{
    uint16_t bits = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(bits & 0xFF);
    at[1] = static_cast<uint8_t>(bits >> 8);
}

static void PutLong(uint8_t *at, int64_t value)
{
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

// A line whose values are not read as written must never reach a game: the
// thing it places is not the thing the file shows.
static void RefuseOffColumnLines(const char *inputFileName)
{
    for (int i = 0; i < thingList.count; ++i)
        if (!thingLineNotes[i].keepsColumns)
            ProgramError("line %d of \"%s\" does not keep to the columns", thingLineNotes[i].line,
                         inputFileName);
}

void WriteLevelWad(const char *inputFileName, const char *outputFileName)
{
    RefuseOffColumnLines(inputFileName);
    LevelLumps &level = levelLumps;
    int32_t thingsSize = int32_t{thingList.count} * thingBytes;
    uint8_t *things = static_cast<uint8_t *>(MustAlloc(static_cast<size_t>(thingsSize)));
    uint8_t *at = things;
    for (const Thing *thing = thingList.head; thing != nullptr; thing = thing->next) {
        PutShort(at, thing->x);
        PutShort(at + 2, thing->y);
        PutShort(at + 4, thing->angle);
        PutShort(at + 6, thing->type);
        PutShort(at + 8, thing->when);
        at += thingBytes;
    }

    // Everything is laid out and checked before the file is created, so that
    // no failure can come between creating it and closing it complete.
    int32_t sizes[maxLevelLumps];
    int32_t offsets[maxLevelLumps];
    int64_t position = headerBytes;
    for (int i = 0; i < level.count; ++i) {
        sizes[i] = i == level.thingsIndex ? thingsSize : level.lumps[i].entry->size;
        offsets[i] = static_cast<int32_t>(position);
        position += sizes[i];
        // Offsets are 32-bit; the lumps of a level may only reach this when
        // the source's directory lets several of them share one huge region.
        if (position + int64_t{entryBytes} * level.count > INT32_MAX)
            ProgramError("level %s is too large for a WAD file", level.levelName);
    }
    uint8_t header[headerBytes];
    memcpy(header, "PWAD", 4);
    PutLong(header + 4, level.count);
    PutLong(header + 8, position);
    uint8_t directory[maxLevelLumps * entryBytes];
    for (int i = 0; i < level.count; ++i) {
        uint8_t *entry = directory + i * entryBytes;
        PutLong(entry, offsets[i]);
        PutLong(entry + 4, sizes[i]);
        memset(entry + 8, 0, 8);
        memcpy(entry + 8, level.lumps[i].entry->name, strlen(level.lumps[i].entry->name));
    }

    CreateOutputFile(outputFileName);
    printf("Writing level %s with %d things to \"%s\"...\n", level.levelName, thingList.count,
           outputFileName);
    WriteDataBytes(header, sizeof header);
    for (int i = 0; i < level.count; ++i)
        WriteDataBytes(i == level.thingsIndex ? things : level.lumps[i].data,
                       static_cast<size_t>(sizes[i]));
    WriteDataBytes(directory, static_cast<size_t>(level.count * entryBytes));
    CloseDataFile();
}
