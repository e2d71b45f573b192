// SPDX-License-Identifier: GPL-2.0-or-later
// The writer that replaces a file only once its new content is complete.
#include "driver/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool BeginReplacingFile(ReplacingFile &file, const char *target, mode_t mode)
{
    file.stream = nullptr;
    file.target = target;
    file.temporaryPath[0] = '\0';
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
    if (descriptor < 0)
        return false;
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
    // Every byte must be on disk before the file replaces the old one.
    errno = 0;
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
    unlink(file.temporaryPath);
    errno = failure;
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
