// SPDX-License-Identifier: GPL-2.0-or-later
// The writer that replaces a file only once its new content is complete.
#include "base/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives the new file what the file it replaces has: owner and group where
// this process may (root may give any; a user only a group of its own), and
// the mode after them, since a change of owner clears the set-ID bits.
static void TakeOwnership(int descriptor, const struct stat &old)
{
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0 &&
        fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither: the file stays this process's own, as any file it makes.
    }
    fchmod(descriptor, old.st_mode & 07777);
}

// Opens the plain file target for writing over its contents, and a stream
// that keeps the new contents in memory: nothing of the old file is touched
// before all of the new one is there and its room on the disk is reserved.
// The memory stream's buffer is the C library's, given back with free.
static bool OpenInPlace(ReplacingFile &file)
{
    int descriptor = open(file.target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

// Writes the gathered contents over the target. A disk without room for them
// fails the reservation, before any byte of the old contents changes.
static bool WriteInPlace(ReplacingFile &file)
{
    int descriptor = file.inPlaceDescriptor;
    struct stat old;
    if (fstat(descriptor, &old) != 0)
        return false;
    off_t size = static_cast<off_t>(file.inPlaceSize);
    if (size > 0) {
        int reserved = posix_fallocate(descriptor, 0, size);
        if (reserved != 0 && reserved != EOPNOTSUPP) {
            // A reservation cut short may have lengthened the file.
            if (ftruncate(descriptor, old.st_size) != 0) {
                // The old contents are whole either way; only zeros follow.
            }
            errno = reserved;
            return false;
        }
    }
    for (off_t done = 0; done < size;) {
        ssize_t written = pwrite(descriptor, file.inPlaceBytes + done, static_cast<size_t>(size - done), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return ftruncate(descriptor, size) == 0 && fsync(descriptor) == 0;
}

// Closes what writing in place holds open; errno is kept.
static void EndInPlace(ReplacingFile &file)
{
    int failure = errno;
    close(file.inPlaceDescriptor);
    free(file.inPlaceBytes);
    file.inPlaceBytes = nullptr;
    file.inPlace = false;
    errno = failure;
}

bool BeginReplacingFile(ReplacingFile &file, const char *target, mode_t mode)
{
    file.stream = nullptr;
    file.target = target;
    file.temporaryPath[0] = '\0';
    file.inPlace = false;
    struct stat old;
    bool replaces = lstat(target, &old) == 0 && S_ISREG(old.st_mode);
    // Beside the target, so that the rename stays on its file system.
    static const char suffix[] = ".tmp-XXXXXX";
    size_t length = strlen(target);
    if (length + sizeof suffix > sizeof file.temporaryPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(file.temporaryPath, target, length);
    memcpy(file.temporaryPath + length, suffix, sizeof suffix);
    int descriptor = mkstemp(file.temporaryPath);
    if (descriptor < 0) {
        int failure = errno;
        file.temporaryPath[0] = '\0';
        if (replaces && (failure == EACCES || failure == EPERM) && OpenInPlace(file))
            return true;
        errno = failure;
        return false;
    }
    if (replaces)
        TakeOwnership(descriptor, old);
    else
        fchmod(descriptor, mode);
    file.stream = fdopen(descriptor, "wb");
    if (file.stream == nullptr) {
        int failure = errno;
        close(descriptor);
        unlink(file.temporaryPath);
        errno = failure;
        return false;
    }
    return true;
}

bool FinishReplacingFile(ReplacingFile &file)
{
    errno = 0;
    if (file.inPlace) {
        bool good = fflush(file.stream) == 0 && !ferror(file.stream) && WriteInPlace(file);
        int failure = errno;
        fclose(file.stream);
        file.stream = nullptr;
        errno = failure;
        EndInPlace(file);
        return good;
    }
    // Every byte must be on disk before the file replaces the old one.
    bool good = fflush(file.stream) == 0 && !ferror(file.stream) && fsync(fileno(file.stream)) == 0;
    int failure = errno;
    if (fclose(file.stream) != 0 && good) {
        good = false;
        failure = errno;
    }
    file.stream = nullptr;
    if (good && rename(file.temporaryPath, file.target) != 0) {
        good = false;
        failure = errno;
    }
    if (!good) {
        unlink(file.temporaryPath);
        errno = failure;
    }
    return good;
}

void AbandonReplacingFile(ReplacingFile &file)
{
    int failure = errno;
    if (file.stream != nullptr)
        fclose(file.stream);
    file.stream = nullptr;
    if (file.inPlace)
        EndInPlace(file);
    else
        unlink(file.temporaryPath);
    errno = failure;
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
