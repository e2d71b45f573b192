// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a target in place, as an editor's "backupcopy" does: a whole copy
// of the old contents is on disk before any of them changes.
#include "base/in_place.h"
#include "base/state_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The memory stream's buffer is the C library's, given back with free.
bool OpenInPlace(ReplacingFile &file)
{
    int descriptor = openat(file.place.folder, file.place.name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        errno = EACCES;
        return false;
    }
    file.inPlaceBytes = nullptr;
    file.inPlaceSize = 0;
    file.stream = open_memstream(&file.inPlaceBytes, &file.inPlaceSize);
    if (file.stream == nullptr) {
        int failure = errno;
        close(descriptor);
        errno = failure;
        return false;
    }
    file.inPlace = true;
    file.inPlaceDescriptor = descriptor;
    return true;
}

static bool WriteAllAt(int descriptor, const char *bytes, off_t size, off_t offset)
{
    for (off_t done = 0; done < size;) {
        ssize_t written = pwrite(descriptor, bytes + done, static_cast<size_t>(size - done), offset + done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

// Copies the old contents of the target, size bytes, into a new file of the
// state folder's backup and syncs it; the copy's name goes to backupPath.
static bool WriteBackup(ReplacingFile &file, off_t size)
{
    NoteStateFolders();
    int backup = CreateStateFile("backup", file.place.name, nullptr, file.backupPath, sizeof file.backupPath);
    if (backup < 0) {
        file.backupPath[0] = '\0';
        return false;
    }
    static char buffer[1 << 16];
    bool good = true;
    for (off_t done = 0; good && done < size;) {
        size_t want =
            size - done < static_cast<off_t>(sizeof buffer) ? static_cast<size_t>(size - done) : sizeof buffer;
        ssize_t got = pread(file.inPlaceDescriptor, buffer, want, done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // The file shrank under the copy: it is not the file that was measured.
            errno = got == 0 ? EIO : errno;
            good = false;
            break;
        }
        good = WriteAllAt(backup, buffer, got, done);
        done += got;
    }
    good = good && fsync(backup) == 0;
    int failure = errno;
    if (close(backup) != 0 && good) {
        good = false;
        failure = errno;
    }
    good = good && SyncFolderOf(file.backupPath);
    if (!good) {
        failure = errno;
        unlink(file.backupPath);
        file.backupPath[0] = '\0';
    }
    errno = failure;
    return good;
}

bool WriteInPlace(ReplacingFile &file)
{
    int descriptor = file.inPlaceDescriptor;
    struct stat old;
    if (fstat(descriptor, &old) != 0)
        return false;
    off_t size = static_cast<off_t>(file.inPlaceSize);
    // A disk without room for the new contents fails here, before the copy
    // is made and before any byte of the old contents changes. The room is
    // taken without lengthening the file, so that a kill now leaves it whole.
    if (size > 0 && fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    if (!WriteBackup(file, old.st_size)) {
        // Gives back the room taken past the end; the file keeps its size.
        int failure = errno;
        if (ftruncate(descriptor, old.st_size) != 0) {
            // Only the room stays taken.
        }
        errno = failure;
        return false;
    }
    if (!WriteAllAt(descriptor, file.inPlaceBytes, size, 0) || ftruncate(descriptor, size) != 0 ||
        fsync(descriptor) != 0)
        return false;
    unlink(file.backupPath);
    file.backupPath[0] = '\0';
    return true;
}

void EndInPlace(ReplacingFile &file)
{
    int failure = errno;
    close(file.inPlaceDescriptor);
    free(file.inPlaceBytes);
    file.inPlaceBytes = nullptr;
    file.inPlace = false;
    errno = failure;
}
