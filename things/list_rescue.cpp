// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the thing list to a rescue file with calls that are safe in a
// signal handler: open, write, fsync, close, unlink and plain memory copies.
#include "things/list_rescue.h"
#include "base/state_folder.h"
#include "things/things.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool WriteWhole(int descriptor, const char *bytes, size_t count)
{
    while (count > 0) {
        ssize_t written = write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// The rescue file's contents go out through this buffer.
static char fileBuffer[1 << 16];
static size_t fileBuffered = 0;

static bool Put(int descriptor, const char *bytes, size_t count)
{
    if (fileBuffered + count > sizeof fileBuffer) {
        if (!WriteWhole(descriptor, fileBuffer, fileBuffered))
            return false;
        fileBuffered = 0;
    }
    memcpy(fileBuffer + fileBuffered, bytes, count);
    fileBuffered += count;
    return true;
}

bool WriteListTo(int descriptor)
{
    int count = 0;
    for (const Thing *thing = thingList.head; thing != nullptr; thing = thing->next)
        ++count;
    char line[thingLineMax];
    fileBuffered = 0;
    bool good = Put(descriptor, "VNH - THINGS\r\n", 14);
    int length = FormatDecimal(count, 0, line);
    good = good && Put(descriptor, line, static_cast<size_t>(length)) && Put(descriptor, "\r\n", 2);
    for (const Thing *thing = thingList.head; good && thing != nullptr; thing = thing->next)
        good = Put(descriptor, line, static_cast<size_t>(FormatThingLine(thing, line)));
    good = good && Put(descriptor, "END\r\n", 5) && WriteWhole(descriptor, fileBuffer, fileBuffered);
    good = good && fsync(descriptor) == 0;
    return close(descriptor) == 0 && good;
}

bool RescueList(const char *outputName, char *where, size_t size)
{
    for (int place = 0; place < 2; ++place) {
        int descriptor = place == 0 ? CreateStateFile("rescue", outputName, ".dat", where, size)
                                    : CreateTemporaryFile(outputName, ".dat", where, size);
        if (descriptor < 0)
            continue;
        if (WriteListTo(descriptor)) {
            // The file is whole; a folder that cannot be synced does not undo that.
            SyncFolderOf(where);
            return true;
        }
        unlink(where);
    }
    return false;
}

bool RescueEditsOfFailedSave(const char *outputName, char *where, size_t size)
{
    NoteStateFolders();
    return RescueList(outputName, where, size);
}
