// SPDX-License-Identifier: GPL-2.0-or-later
// The writer that replaces a file only once its new content is complete and
// on disk.
//
// The new file is made without a name (O_TMPFILE) where the file system
// offers that, so that a process killed while writing leaves nothing behind.
// Once complete it is linked under a name: the target's own when there is
// no target yet, else a temporary name that is at once renamed over the
// target. A temporary name carries the process's number, so that a later
// save of the same target removes one that a killed process left.
#include "base/replace_file.h"
#include "base/in_place.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// The temporary name in use, for the signal handlers: set by the writer
// while a file of it has a temporary name, read by RemovePendingTemporaryFile.
static volatile sig_atomic_t pendingFolder = -1;
static char pendingName[NAME_MAX + 1];

static void SetPending(const ReplacingFile &file)
{
    pendingFolder = -1;
    strcpy(pendingName, file.temporaryName);
    pendingFolder = file.place.folder;
}

void RemovePendingTemporaryFile()
{
    int folder = pendingFolder;
    if (folder >= 0)
        unlinkat(folder, pendingName, 0);
    pendingFolder = -1;
}

static void RemoveAndEnd(int signalNumber)
{
    RemovePendingTemporaryFile();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// A temporary file is removed on the signals that end a program from the
// terminal or the system, unless someone else handles them already.
static void GuardTemporaryFiles()
{
    static bool guarded = false;
    if (guarded)
        return;
    guarded = true;
    const int signalNumbers[] = {SIGTERM, SIGHUP, SIGINT};
    for (int signalNumber : signalNumbers) {
        struct sigaction previous;
        if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL)
            continue;
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = RemoveAndEnd;
        sigaction(signalNumber, &action, nullptr);
    }
}

// The start of every temporary name of target: "NAME.tmp-", the name cut so
// that the whole stays within a name's length.
static size_t TemporaryPrefix(const char *target, char *prefix)
{
    size_t length = strlen(target);
    if (length > NAME_MAX - 32)
        length = NAME_MAX - 32;
    memcpy(prefix, target, length);
    memcpy(prefix + length, ".tmp-", 6);
    return length + 5;
}

// A fresh temporary name of the file's target: its prefix, the process's
// number, "-" and six random letters.
static void MakeTemporaryName(ReplacingFile &file)
{
    char *name = file.temporaryName;
    size_t length = TemporaryPrefix(file.place.name, name);
    length += static_cast<size_t>(snprintf(name + length, 16, "%ld-", static_cast<long>(getpid())));
    // Without random bytes, a count still makes each attempt's name new.
    static unsigned char attempts = 0;
    unsigned char random[6] = {0, 0, 0, 0, 0, ++attempts};
    getrandom(random, sizeof random - 1, GRND_NONBLOCK);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (unsigned char r : random)
        name[length++] = letters[r % (sizeof letters - 1)];
    name[length] = '\0';
}

// Removes the temporary files of target that processes no longer running
// left in its folder (a kill -9 between linking and renaming, or while a
// named one was written), when they are this user's own; every save of the
// target starts with this. Cannot fail: a folder that may not be read keeps
// them.
static void RemoveLeftovers(const ReplacingFile &file)
{
    // The folder as the walk holds it when that is for reading, else opened.
    int listing = file.place.folder;
    if (lseek(listing, 0, SEEK_SET) != 0 && (listing = OpenPlaceFolder(file.place)) < 0)
        return;
    char prefix[NAME_MAX + 1];
    size_t prefixLength = TemporaryPrefix(file.place.name, prefix);
    alignas(dirent64) static char entries[1 << 15];
    for (ssize_t got; (got = getdents64(listing, entries, sizeof entries)) > 0;) {
        for (ssize_t at = 0; at < got; at += reinterpret_cast<const dirent64 *>(entries + at)->d_reclen) {
            const char *name = reinterpret_cast<const dirent64 *>(entries + at)->d_name;
            if (strncmp(name, prefix, prefixLength) != 0)
                continue;
            char *end;
            long pid = strtol(name + prefixLength, &end, 10);
            if (end == name + prefixLength || *end != '-' || pid <= 0 || pid == getpid() ||
                kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
                continue;
            struct stat status;
            if (fstatat(file.place.folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
                status.st_uid == geteuid())
                unlinkat(file.place.folder, name, 0);
        }
    }
    if (listing != file.place.folder)
        close(listing);
}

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

// A file without a name in the target's folder, which a link through /proc
// can name later; -1 where the file system or /proc does not allow that.
static int OpenAnonymous(const ReplacingFile &file, mode_t mode)
{
    int descriptor = openat(file.place.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (descriptor < 0)
        return -1;
    // Asked once: whether /proc names open files (root links without it).
    static int procNamesFiles = -1;
    if (procNamesFiles < 0) {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
        procNamesFiles = faccessat(AT_FDCWD, link, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
    }
    if (procNamesFiles == 0) {
        close(descriptor);
        errno = EOPNOTSUPP;
        return -1;
    }
    return descriptor;
}

static int OpenNamed(ReplacingFile &file, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        MakeTemporaryName(file);
        SetPending(file);
        int descriptor =
            openat(file.place.folder, file.temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) {
            if (descriptor < 0) {
                file.temporaryName[0] = '\0';
                pendingFolder = -1;
            }
            return descriptor;
        }
    }
    file.temporaryName[0] = '\0';
    pendingFolder = -1;
    return -1;
}

// Gives up the place; errno is kept.
static void LeavePlace(ReplacingFile &file)
{
    int failure = errno;
    LeaveWritePlace(file.place);
    errno = failure;
}

static bool Refuse(ReplacingFile &file, ReplaceRefusal refusal)
{
    file.refusal = refusal;
    LeavePlace(file);
    errno = refusal == replaceForeignLink ? EPERM : EINVAL;
    return false;
}

bool BeginReplacingFile(ReplacingFile &file, const char *target, mode_t mode, bool followLink)
{
    file.stream = nullptr;
    file.target = target;
    file.refusal = replaceNotRefused;
    file.anonymous = false;
    file.temporaryName[0] = '\0';
    file.inPlace = false;
    file.backupPath[0] = '\0';
    PlaceOutcome outcome = FindWritePlace(target, file.place, followLink);
    if (outcome == placeForeignLink)
        return Refuse(file, replaceForeignLink);
    if (outcome != placeFound)
        return false;
    const mode_t type = file.place.status.st_mode & S_IFMT;
    if (file.place.exists && type != S_IFREG && type != S_IFLNK)
        return Refuse(file, replaceNotRegular);
    // A link not followed is replaced as it stands; it lends the new file nothing.
    bool replaces = file.place.exists && type == S_IFREG;
    GuardTemporaryFiles();
    RemoveLeftovers(file);
    int descriptor = OpenAnonymous(file, mode);
    file.anonymous = descriptor >= 0;
    if (descriptor < 0 && errno != EACCES && errno != EPERM)
        descriptor = OpenNamed(file, mode);
    if (descriptor < 0) {
        int failure = errno;
        if (replaces && (failure == EACCES || failure == EPERM) && OpenInPlace(file))
            return true;
        errno = failure;
        LeavePlace(file);
        return false;
    }
    if (replaces)
        TakeOwnership(descriptor, file.place.status);
    else
        fchmod(descriptor, mode);
    file.stream = fdopen(descriptor, "wb");
    if (file.stream == nullptr) {
        close(descriptor);
        AbandonReplacingFile(file);
        return false;
    }
    return true;
}

// Gives the anonymous file a name in its folder: straight from the
// descriptor where this process may, else through /proc. Between this and
// the rename that follows, a kill leaves the name (RemoveLeftovers).
static bool LinkAnonymous(const ReplacingFile &file, int descriptor, const char *name)
{
    if (linkat(descriptor, "", file.place.folder, name, AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    return linkat(AT_FDCWD, link, file.place.folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// Names the complete file: the target's name itself when there is no target
// yet, else a temporary name (for an anonymous file, a link made now) that
// is renamed over the target.
static bool NameFile(ReplacingFile &file, int descriptor)
{
    if (file.anonymous) {
        if (!file.place.exists && LinkAnonymous(file, descriptor, file.place.name))
            return true;
        if (!file.place.exists && errno != EEXIST)
            return false;
        MakeTemporaryName(file);
        SetPending(file);
        if (!LinkAnonymous(file, descriptor, file.temporaryName)) {
            file.temporaryName[0] = '\0';
            pendingFolder = -1;
            return false;
        }
    }
    if (renameat(file.place.folder, file.temporaryName, file.place.folder, file.place.name) != 0)
        return false;
    file.temporaryName[0] = '\0';
    pendingFolder = -1;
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
        LeavePlace(file);
        return good;
    }
    int descriptor = fileno(file.stream);
    bool good =
        fflush(file.stream) == 0 && !ferror(file.stream) && fsync(descriptor) == 0 && NameFile(file, descriptor);
    int failure = errno;
    if (fclose(file.stream) != 0 && good) {
        good = false;
        failure = errno;
    }
    file.stream = nullptr;
    // The folder's entry must reach the disk too, or a power cut can bring
    // back the old file, or none.
    if (good && !SyncPlaceFolder(file.place)) {
        good = false;
        failure = errno;
    }
    errno = failure;
    AbandonReplacingFile(file);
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
    if (file.temporaryName[0] != '\0' && file.place.folder >= 0)
        unlinkat(file.place.folder, file.temporaryName, 0);
    file.temporaryName[0] = '\0';
    pendingFolder = -1;
    errno = failure;
    LeavePlace(file);
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
