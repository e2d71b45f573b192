// SPDX-License-Identifier: GPL-2.0-or-later
// The walk of a name to the place of the file it writes, one name at a time.
#include "base/write_place.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

// The most links one walk follows, as the kernel does.
constexpr int maxLinks = 40;

// Whether the kernel's protected-symlinks rule lets this process follow the
// link described by link, held by the folder described by folder.
static bool MayFollow(const struct stat &link, const struct stat &folder)
{
    if (link.st_uid == geteuid() || link.st_uid == folder.st_uid)
        return true;
    return (folder.st_mode & S_ISVTX) == 0 && (folder.st_mode & S_IWOTH) == 0;
}

static int OpenFolder(int at, const char *name)
{
    return openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Moves the walk into the folder name of the folder at, closing the old one.
static bool Enter(int &at, const char *name)
{
    int next = OpenFolder(at, name);
    if (next < 0)
        return false;
    close(at);
    at = next;
    return true;
}

// Starts the rest of the walk at the root when rest is absolute.
static bool StartAt(int &at, const char *rest)
{
    if (rest[0] != '/')
        return true;
    return Enter(at, "/");
}

static PlaceOutcome Fail(int at, int failure)
{
    close(at);
    errno = failure;
    return placeFailed;
}

// The common case in few system calls: no link anywhere on the way to the
// folder (the kernel checks that, RESOLVE_NO_SYMLINKS) and a last name that
// is a file or none yet. The folder is opened for reading where it may be,
// so that it can be synced and listed without opening it again. False when
// the walk must go a name at a time.
static bool FindPlainPlace(const char *path, WritePlace &place)
{
    const char *slash = strrchr(path, '/');
    const char *last = slash != nullptr ? slash + 1 : path;
    size_t folderLength = slash == nullptr ? 0 : slash == path ? 1 : static_cast<size_t>(slash - path);
    char folder[PATH_MAX];
    if (strlen(last) > NAME_MAX || folderLength >= sizeof folder || last[0] == '\0' || strcmp(last, ".") == 0 ||
        strcmp(last, "..") == 0)
        return false;
    memcpy(folder, folderLength == 0 ? "." : path, folderLength == 0 ? 1 : folderLength);
    folder[folderLength == 0 ? 1 : folderLength] = '\0';
    struct open_how how = {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int at = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, folder, &how, sizeof how));
    if (at < 0 && errno == EACCES) {
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        at = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, folder, &how, sizeof how));
    }
    if (at < 0)
        return false;
    struct stat status;
    bool found = fstatat(at, last, &status, AT_SYMLINK_NOFOLLOW) == 0;
    if ((!found && errno != ENOENT) || (found && (S_ISLNK(status.st_mode) || S_ISDIR(status.st_mode)))) {
        close(at);
        return false;
    }
    strcpy(place.name, last);
    place.folder = at;
    place.exists = found;
    if (found)
        place.status = status;
    return true;
}

PlaceOutcome FindWritePlace(const char *path, WritePlace &place, bool followLast)
{
    place.folder = -1;
    place.exists = false;
    if (FindPlainPlace(path, place))
        return placeFound;
    size_t pathLength = strlen(path);
    if (pathLength == 0) {
        errno = ENOENT;
        return placeFailed;
    }
    // What is left to walk: the rest of the name, with a link's text put in
    // front of it whenever one is followed.
    char rest[2 * PATH_MAX];
    if (pathLength >= sizeof rest) {
        errno = ENAMETOOLONG;
        return placeFailed;
    }
    memcpy(rest, path, pathLength + 1);
    int at = OpenFolder(AT_FDCWD, ".");
    if (at < 0 || !StartAt(at, rest))
        return at < 0 ? placeFailed : Fail(at, errno);
    size_t position = 0;
    int links = 0;
    for (;;) {
        while (rest[position] == '/')
            ++position;
        size_t end = position;
        while (rest[end] != '\0' && rest[end] != '/')
            ++end;
        size_t after = end;
        while (rest[after] == '/')
            ++after;
        bool last = rest[after] == '\0';
        bool folderWanted = last && end != after;   // a trailing slash
        char name[NAME_MAX + 1];
        if (end - position > NAME_MAX)
            return Fail(at, ENAMETOOLONG);
        if (end == position) {
            // Nothing but slashes: the root folder itself.
            strcpy(name, ".");
        } else {
            memcpy(name, rest + position, end - position);
            name[end - position] = '\0';
        }
        struct stat status;
        if (fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last || folderWanted)
                return Fail(at, errno);
            strcpy(place.name, name);
            place.folder = at;
            return placeFound;
        }
        if (S_ISLNK(status.st_mode) && !(last && !folderWanted && !followLast)) {
            struct stat folder;
            if (fstat(at, &folder) != 0)
                return Fail(at, errno);
            if (!MayFollow(status, folder)) {
                close(at);
                return placeForeignLink;
            }
            if (++links > maxLinks)
                return Fail(at, ELOOP);
            char target[PATH_MAX];
            ssize_t length = readlinkat(at, name, target, sizeof target);
            if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
                return Fail(at, length < 0 ? errno : ENAMETOOLONG);
            // The link's text takes the place of its name in what is left.
            size_t tail = strlen(rest + end);
            if (static_cast<size_t>(length) + tail >= sizeof rest)
                return Fail(at, ENAMETOOLONG);
            memmove(rest + length, rest + end, tail + 1);
            memcpy(rest, target, static_cast<size_t>(length));
            position = 0;
            if (!StartAt(at, rest))
                return Fail(at, errno);
            continue;
        }
        if (last && !folderWanted && !S_ISDIR(status.st_mode)) {
            strcpy(place.name, name);
            place.folder = at;
            place.exists = true;
            place.status = status;
            return placeFound;
        }
        if (!S_ISDIR(status.st_mode))
            return Fail(at, ENOTDIR);
        if (!Enter(at, name))
            return Fail(at, errno);
        if (last) {
            // The name is a folder: its place is the folder itself.
            strcpy(place.name, ".");
            place.folder = at;
            place.exists = true;
            place.status = status;
            return placeFound;
        }
        position = after;
    }
}

void LeaveWritePlace(WritePlace &place)
{
    if (place.folder >= 0)
        close(place.folder);
    place.folder = -1;
}

int OpenPlaceFolder(const WritePlace &place)
{
    return openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool SyncPlaceFolder(const WritePlace &place)
{
    // A folder held for reading is synced as it is; one held by O_PATH only
    // is opened for it.
    if (fsync(place.folder) == 0 || errno == EINVAL)
        return true;
    if (errno != EBADF)
        return false;
    int folder = OpenPlaceFolder(place);
    if (folder < 0)
        return errno == EACCES;   // a folder this user may not read cannot be synced by it
    bool synced = fsync(folder) == 0 || errno == EINVAL;
    int failure = errno;
    close(folder);
    errno = failure;
    return synced;
}

int OpenPlaceForWriting(const char *path, PlaceOutcome &outcome)
{
    WritePlace place;
    outcome = FindWritePlace(path, place);
    if (outcome != placeFound)
        return -1;
    outcome = placeFailed;
    int descriptor = -1;
    if (place.exists && !S_ISREG(place.status.st_mode))
        errno = EINVAL;
    else
        descriptor = openat(place.folder, place.name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat status;
    if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(descriptor);
        descriptor = -1;
        errno = EINVAL;
    }
    // Emptied only once it is known to be a regular file.
    if (descriptor >= 0 && ftruncate(descriptor, 0) != 0) {
        close(descriptor);
        descriptor = -1;
    }
    int failure = errno;
    LeaveWritePlace(place);
    errno = failure;
    if (descriptor >= 0)
        outcome = placeFound;
    return descriptor;
}
