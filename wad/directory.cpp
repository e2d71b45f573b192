// SPDX-License-Identifier: GPL-2.0-or-later
// Opening the WAD, reading its directory and the checked readers.
#include "wad/wad.h"
#include "base/errors.h"
#include "base/little_endian.h"
#include "wad/layout.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

LumpDirectory lumpDirectory = {nullptr, nullptr, 0, -1, false};

// molv edits the levels of a game's own IWAD; grix reads the PWADs made for
// one as well.
static void OpenWadOf(const char *fileName, bool pwadToo)
{
    lumpDirectory.wadStream = fopen(fileName, "rbe");
    if (lumpDirectory.wadStream == nullptr)
        ProgramError("unable to open WAD file \"%s\"", fileName);
    // A folder opens for reading on this host but is no file; refuse it as
    // one that cannot be opened.
    struct stat status;
    lumpDirectory.fileSize = -1;
    if (fstat(fileno(lumpDirectory.wadStream), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            fclose(lumpDirectory.wadStream);
            lumpDirectory.wadStream = nullptr;
            ProgramError("unable to open WAD file \"%s\"", fileName);
        }
        if (S_ISREG(status.st_mode))
            lumpDirectory.fileSize = status.st_size;
    }
    // A device that can be positioned tells its size by seeking to its end;
    // a pipe cannot, and its lumps are checked by the reads alone.
    if (lumpDirectory.fileSize < 0 && fseeko(lumpDirectory.wadStream, 0, SEEK_END) == 0) {
        off_t end = ftello(lumpDirectory.wadStream);
        if (end >= 0 && fseeko(lumpDirectory.wadStream, 0, SEEK_SET) == 0)
            lumpDirectory.fileSize = end;
        else
            fseeko(lumpDirectory.wadStream, 0, SEEK_SET);
    }
    clearerr(lumpDirectory.wadStream);

    char identification[5];
    ReadWadBytes(identification, 4);
    identification[4] = '\0';
    lumpDirectory.pwad = strcmp(identification, "PWAD") == 0;
    if (strcmp(identification, "IWAD") != 0 && !(pwadToo && lumpDirectory.pwad))
        ProgramError("file \"%s\" is not a WAD file", fileName);

    int32_t lumpCount = ReadWadLong();
    int32_t directoryOffset = ReadWadLong();
    lumpDirectory.firstLump = nullptr;
    lumpDirectory.lumpCount = 0;
    SeekWad(directoryOffset);
    if (lumpCount <= 0)
        return;
    // The directory is held whole, so it is measured against the file before
    // anything is allocated for it: a header may claim any count, and the
    // file that cannot hold the entries would end the read anyway.
    if (lumpDirectory.fileSize < 0)
        ProgramError("WAD file positioning error");
    if (directoryOffset + int64_t{lumpCount} * lumpEntryBytes > lumpDirectory.fileSize)
        ProgramError("error reading WAD file");
    LumpEntry *lumps = static_cast<LumpEntry *>(MustAlloc(sizeof(LumpEntry) * static_cast<size_t>(lumpCount)));

    // The entries are read a block at a time, not a byte at a time.
    constexpr int32_t entriesPerRead = 256;
    uint8_t entries[entriesPerRead * lumpEntryBytes];
    for (int32_t first = 0; first < lumpCount; first += entriesPerRead) {
        int32_t count = lumpCount - first < entriesPerRead ? lumpCount - first : entriesPerRead;
        ReadWadBytes(entries, count * lumpEntryBytes);
        for (int32_t j = 0; j < count; ++j) {
            const uint8_t *bytes = entries + lumpEntryBytes * j;
            LumpEntry &entry = lumps[first + j];
            entry.offset = LittleLong(bytes + lumpEntryOffset);
            entry.size = LittleLong(bytes + lumpEntrySize);
            memcpy(entry.name, bytes + lumpEntryName, lumpNameBytes);
            entry.name[8] = '\0';
        }
    }
    lumpDirectory.firstLump = lumps;
    lumpDirectory.lumpCount = lumpCount;
}

void OpenWad(const char *fileName)
{
    OpenWadOf(fileName, false);
}

void OpenAnyWad(const char *fileName)
{
    OpenWadOf(fileName, true);
}

void CloseWad()
{
    if (lumpDirectory.wadStream != nullptr)
        fclose(lumpDirectory.wadStream);
    lumpDirectory.wadStream = nullptr;
}

void ReadWadBytes(void *buffer, int32_t count)
{
    if (count < 0 ||
        fread(buffer, 1, static_cast<size_t>(count), lumpDirectory.wadStream) != static_cast<size_t>(count))
        ProgramError("error reading WAD file");
}

// Each byte is read and checked by itself, so a number cut short by the end
// of the file fails at its first missing byte.
static void ReadWadNumber(uint8_t *bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        int byte = getc(lumpDirectory.wadStream);
        if (byte == EOF)
            ProgramError("error reading WAD file");
        bytes[i] = static_cast<uint8_t>(byte);
    }
}

int32_t ReadWadLong()
{
    uint8_t bytes[4];
    ReadWadNumber(bytes, 4);
    return LittleLong(bytes);
}

uint16_t ReadWadShort()
{
    uint8_t bytes[2];
    ReadWadNumber(bytes, 2);
    return LittleShort(bytes);
}

void SeekWad(int32_t offset)
{
    if (offset < 0 || fseek(lumpDirectory.wadStream, offset, SEEK_SET) != 0)
        ProgramError("WAD file positioning error");
}

void LevelMarkerName(int16_t game, int16_t level, char name[levelMarkerSize])
{
    name[0] = 'E';
    name[1] = static_cast<char>('0' + game);
    name[2] = 'M';
    name[3] = static_cast<char>('0' + level);
    name[4] = '\0';
}

LumpEntry *NextLump(const LumpEntry *entry)
{
    const LumpEntry *last = lumpDirectory.firstLump + lumpDirectory.lumpCount - 1;
    return entry < last ? const_cast<LumpEntry *>(entry + 1) : nullptr;
}

LumpEntry *FindLump(LumpEntry *start, const char *name)
{
    for (LumpEntry *entry = start; entry != nullptr; entry = NextLump(entry))
        if (strcmp(entry->name, name) == 0)
            return entry;
    return nullptr;
}
