// SPDX-License-Identifier: GPL-2.0-or-later
// The writer that replaces a file only once its new content is complete.
#include "driver/replace_file.h"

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

// Opens the plain file target for writing over its contents.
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
    file.stream = fdopen(descriptor, "wb");
    if (file.stream == nullptr) {
        int failure = errno;
        close(descriptor);
        errno = failure;
        return false;
    }
    file.inPlace = true;
    return true;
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
    // Every byte must be on disk before the file replaces the old one; in
    // place, the old contents beyond the new ones go.
    errno = 0;
    bool good = fflush(file.stream) == 0 && !ferror(file.stream);
    if (good && file.inPlace) {
        off_t length = ftello(file.stream);
        good = length >= 0 && ftruncate(fileno(file.stream), length) == 0;
    }
    good = good && fsync(fileno(file.stream)) == 0;
    int failure = errno;
    if (fclose(file.stream) != 0 && good) {
        good = false;
        failure = errno;
    }
    file.stream = nullptr;
    if (good && !file.inPlace && rename(file.temporaryPath, file.target) != 0) {
        good = false;
        failure = errno;
    }
    if (!good) {
        if (!file.inPlace)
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
    if (!file.inPlace)
        unlink(file.temporaryPath);
    errno = failure;
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
