// SPDX-License-Identifier: GPL-2.0-or-later
// The state folder's files: names made by hand and only calls that are safe
// in a signal handler, since the rescue of a session cut short makes them.
#include "base/state_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

char stateFolder[PATH_MAX];
char temporaryFolder[PATH_MAX];

// How much of stateFolder must exist already: the folder that holds
// XDG_STATE_HOME, or HOME. Only the folders below it are made.
// Set by NoteStateFolders, read by CreateStateFile.
static size_t stateFolderGiven = 0;

// A name under construction; what does not fit is cut off, and the name is
// then never used.
struct NameText {
    char data[PATH_MAX];
    size_t length;
    bool cut;
};

static void Add(NameText &text, const char *bytes, size_t count)
{
    if (text.length + count >= sizeof text.data) {
        text.cut = true;
        return;
    }
    memcpy(text.data + text.length, bytes, count);
    text.length += count;
    text.data[text.length] = '\0';
}

static void Add(NameText &text, const char *string)
{
    Add(text, string, strlen(string));
}

// Digits of value, at least width of them.
static void AddNumber(NameText &text, long value, int width)
{
    char digits[24];
    int count = 0;
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < width);
    Add(text, digits + sizeof digits - count, static_cast<size_t>(count));
}

static void SetFolder(char *folder, const char *first, const char *second)
{
    folder[0] = '\0';
    if (first == nullptr || first[0] == '\0' || strlen(first) + strlen(second) >= PATH_MAX)
        return;
    strcpy(folder, first);
    strcat(folder, second);
}

void NoteStateFolders()
{
    const char *state = getenv("XDG_STATE_HOME");
    const char *home = getenv("HOME");
    bool given = state != nullptr && state[0] == '/';
    SetFolder(stateFolder, given ? state : home, given ? "/molv" : "/.local/state/molv");
    // XDG_STATE_HOME itself is made when missing, as the folder a user named
    // for this; what lies above it, like HOME, must exist.
    const char *above = given ? strrchr(state, '/') : nullptr;
    stateFolderGiven = stateFolder[0] == '\0' ? 0 : given ? static_cast<size_t>(above - state) : strlen(home);
    const char *temporary = getenv("TMPDIR");
    SetFolder(temporaryFolder, temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp", "");
}

// Makes every folder of path below its first given bytes that is missing,
// as mkdir -p does; the given folder itself must exist.
static bool MakeFolders(char *path, size_t given)
{
    size_t length = strlen(path);
    for (size_t end = given + 1; end <= length; ++end) {
        if (path[end] != '/' && path[end] != '\0')
            continue;
        char kept = path[end];
        path[end] = '\0';
        bool made = mkdir(path, 0700) == 0 || errno == EEXIST;
        path[end] = kept;
        if (!made)
            return false;
    }
    return true;
}

// The date and time in UTC as YYYYMMDD-HHMMSS, worked out by hand: the
// library's conversions are not safe in a signal handler.
static void AddDate(NameText &text)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long seconds = static_cast<long>(now.tv_sec);
    long days = seconds / 86400;
    long daySeconds = seconds % 86400;
    // Days since 1970 to a civil date (the proleptic Gregorian calendar).
    long z = days + 719468;
    long era = z / 146097;
    long dayOfEra = z - era * 146097;
    long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long monthIndex = (5 * dayOfYear + 2) / 153;
    long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    AddNumber(text, year, 4);
    AddNumber(text, month, 2);
    AddNumber(text, day, 2);
    Add(text, "-");
    AddNumber(text, daySeconds / 3600, 2);
    AddNumber(text, daySeconds / 60 % 60, 2);
    AddNumber(text, daySeconds % 60, 2);
}

// Creates in folder (made when missing) the first free name of prefix, the
// stem of forName, the date, a number when needed and the extension.
static int CreateDatedFile(const char *folder, size_t given, const char *prefix, const char *forName,
                           const char *extension, char *where, size_t size)
{
    NameText path = {{}, 0, false};
    Add(path, folder);
    if (path.cut || path.length == 0 || !MakeFolders(path.data, given)) {
        errno = path.cut || path.length == 0 ? ENOENT : errno;
        return -1;
    }
    const char *slash = strrchr(forName, '/');
    const char *base = slash != nullptr ? slash + 1 : forName;
    const char *dot = strrchr(base, '.');
    size_t stem = dot != nullptr && dot != base ? static_cast<size_t>(dot - base) : strlen(base);
    if (extension == nullptr)
        extension = base + stem;
    Add(path, "/");
    Add(path, prefix);
    Add(path, base, stem);
    Add(path, "-");
    AddDate(path);
    size_t numberAt = path.length;
    for (int number = 1; number <= 100; ++number) {
        path.length = numberAt;
        if (number > 1) {
            Add(path, "-");
            AddNumber(path, number, 1);
        }
        Add(path, extension);
        if (path.cut) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int descriptor = open(path.data, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST) {
            size_t length = path.length < size ? path.length : size - 1;
            memcpy(where, path.data, length);
            where[length] = '\0';
            return descriptor;
        }
    }
    return -1;
}

int CreateStateFile(const char *area, const char *forName, const char *extension, char *where, size_t size)
{
    NameText folder = {{}, 0, false};
    Add(folder, stateFolder);
    Add(folder, "/");
    Add(folder, area);
    if (stateFolder[0] == '\0' || folder.cut) {
        errno = ENOENT;
        return -1;
    }
    return CreateDatedFile(folder.data, stateFolderGiven, "", forName, extension, where, size);
}

int CreateTemporaryFile(const char *forName, const char *extension, char *where, size_t size)
{
    return CreateDatedFile(temporaryFolder, strlen(temporaryFolder), "molv-rescue-", forName, extension, where, size);
}

bool SyncFolderOf(const char *path)
{
    char folder[PATH_MAX];
    const char *slash = strrchr(path, '/');
    size_t length = slash == nullptr ? 0 : slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length >= sizeof folder)
        return false;
    if (length == 0)
        folder[length++] = '.';
    else
        memcpy(folder, path, length);
    folder[length] = '\0';
    int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = fsync(descriptor) == 0 || errno == EINVAL;
    close(descriptor);
    return synced;
}
