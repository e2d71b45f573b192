// SPDX-License-Identifier: GPL-2.0-or-later
// Bounds on any WAD: time linear in the directory, memory that follows the
// bytes a command needs rather than what a header claims, and a standard
// output that cannot be written failing the run.
#include "tests/support/process.h"
#include "tests/support/texts.h"
#include "tests/support/wad_fixture.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Measured {
    int exitCode = -1;        // or 128 + signal number
    long peakKilobytes = 0;   // the largest resident set the program had
};

// Runs command (its program first) with standard output on outputFd and
// standard error on /dev/null, as a process of its own, so that its peak
// memory is its own. SIGPIPE gets its default action back, so that the
// program has to set aside whatever it wants.
Measured RunMeasured(const std::vector<std::string> &command, int outputFd)
{
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(outputFd, 1);
        dup2(devNull, 2);
        std::vector<char *> argv;
        for (const std::string &argument : command)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        alarm(120);   // a hang fails the test instead of stalling it
        execv(argv[0], argv.data());
        _exit(127);
    }
    Measured measured;
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        measured.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        measured.peakKilobytes = usage.ru_maxrss;
    }
    return measured;
}

Measured RunQuietly(const std::vector<std::string> &command)
{
    int devNull = open("/dev/null", O_WRONLY);
    Measured measured = RunMeasured(command, devNull);
    close(devNull);
    return measured;
}

// A directory entry of the WAD being built.
void PutEntry(Bytes &wad, int64_t offset, int64_t size, const std::string &name)
{
    PutLong(wad, offset);
    PutLong(wad, size);
    for (size_t i = 0; i < 8; ++i)
        wad.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// A header whose directory is count entries at offset.
Bytes Header(int64_t count, int64_t offset)
{
    Bytes wad = {'I', 'W', 'A', 'D'};
    PutLong(wad, count);
    PutLong(wad, offset);
    return wad;
}

const std::vector<FixtureVertex> square = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
const std::vector<FixtureLinedef> sides = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};

// 160,000 markers, each with a THINGS lump: the first half named for levels
// molv does not take, so that the second half, all of the editable names,
// lies far from the first of each name. (The benchmark ListLevels/160000
// times the same listing: a search back for each marker made it take a minute.)
TEST(Bounds, ListLevelsNamesTheFirstOfEachOfManyMarkers)
{
    TempFolder folder;
    const int markers = 160000;
    const int64_t thingOffset = 12;
    Bytes wad = Header(2 * markers, thingOffset + 10);
    PutShort(wad, 32);
    PutShort(wad, 32);
    PutShort(wad, 90);
    PutShort(wad, 1);
    PutShort(wad, 7);
    for (int i = 0; i < markers; ++i) {
        int episode = i < markers / 2 ? 4 + i % 6 : 1 + i % 3;
        PutEntry(wad, 0, 0, "E" + std::to_string(episode) + "M" + std::to_string(1 + i / 6 % 9));
        PutEntry(wad, thingOffset, 10, "THINGS");
    }
    WriteFile(folder / "many.wad", wad);
    RunResult run = RunProgram(BinaryPath("grix"), {folder / "many.wad", "LIST_LEVELS"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3 + markers);
    size_t editable = 0;
    for (size_t at = 0; (at = run.out.find("  editable\n", at)) != std::string::npos; ++at)
        ++editable;
    EXPECT_EQ(editable, 27u);   // the first marker of each name
}

// The directory is held in about 20 bytes an entry: a header may claim a
// directory of millions of entries that a sparse file holds.
TEST(Bounds, DirectoryCostsLittleMoreThanItsBytes)
{
    TempFolder folder;
    const int64_t entries = 4 * 1024 * 1024;
    WriteFile(folder / "small.wad", BuildWad(SimpleLevel("E9M9", square, sides, {{32, 32, 90, 1, 7}})));
    WriteFile(folder / "sparse.wad", Header(entries, 12));
    ASSERT_EQ(truncate((folder / "sparse.wad").c_str(), 12 + 16 * entries), 0);
    WriteFile(folder / "in.dat", ThingFileText({{32, 32, 90, 1, 7}}));
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{BinaryPath("grix"), "@", "LIST_LEVELS"},
          std::vector<std::string>{BinaryPath("grix"), "@", "EXTRACT_THINGS", "1", "1", folder / "x.dat"},
          std::vector<std::string>{BinaryPath("molv-replay"), "--keys", "/dev/null", "--", "@", "1", "1",
                                   folder / "in.dat", folder / "x.dat"}}) {
        SCOPED_TRACE(command[0] + " " + command[2]);
        std::vector<std::string> small = command, sparse = command;
        std::replace(small.begin(), small.end(), std::string("@"), folder / "small.wad");
        std::replace(sparse.begin(), sparse.end(), std::string("@"), folder / "sparse.wad");
        Measured base = RunQuietly(small);
        Measured big = RunQuietly(sparse);
        EXPECT_EQ(big.exitCode, command[2] == "LIST_LEVELS" ? 0 : 20);
        double bytesPerEntry = 1024.0 * static_cast<double>(big.peakKilobytes - base.peakKilobytes) /
                               static_cast<double>(entries);
        RecordProperty("bytes_per_entry", std::to_string(bytesPerEntry));
        EXPECT_LT(bytesPerEntry, 32.0) << big.peakKilobytes << " KB against " << base.peakKilobytes;
    }
}

// A level whose REJECT is as large as its 16,384 sectors allow, 32 MiB, in a
// sparse file: INCLUDE_THINGS copies it without holding it, and CHECK_THINGS
// reads only the lumps it decodes.
TEST(Bounds, IncludeAndCheckHoldNoLumpTheyOnlyCopy)
{
    TempFolder folder;
    const int64_t sectors = 16384, reject = sectors * sectors / 8;
    std::vector<FixtureLump> lumps = SimpleLevel("E1M1", square, sides, {{32, 32, 90, 1, 7}});
    lumps.push_back({"SECTORS", Bytes(static_cast<size_t>(sectors * 26), 0)});
    Bytes wad = BuildWad(lumps);
    // The directory comes last: one more entry names REJECT, which lies in a
    // hole behind it.
    int64_t rejectOffset = static_cast<int64_t>(wad.size()) + 16;
    wad[4] = static_cast<uint8_t>(lumps.size() + 1);
    PutEntry(wad, rejectOffset, reject, "REJECT");
    WriteFile(folder / "big.wad", wad);
    ASSERT_EQ(truncate((folder / "big.wad").c_str(), rejectOffset + reject), 0);
    WriteFile(folder / "in.dat", ThingFileText({{32, 32, 90, 1, 7}}));

    Measured extract = RunQuietly({BinaryPath("grix"), folder / "big.wad", "EXTRACT_THINGS", "1", "1", folder / "x.dat"});
    Measured include = RunQuietly(
        {BinaryPath("grix"), folder / "big.wad", "INCLUDE_THINGS", "1", "1", folder / "in.dat", folder / "new.wad"});
    Measured check = RunQuietly({BinaryPath("grix"), folder / "big.wad", "CHECK_THINGS", "1", "1", folder / "in.dat"});
    ASSERT_EQ(extract.exitCode, 0);
    ASSERT_EQ(include.exitCode, 0);
    EXPECT_EQ(check.exitCode, 0);
    struct stat status {};
    ASSERT_EQ(stat((folder / "new.wad").c_str(), &status), 0);
    EXPECT_GT(status.st_size, reject);
    // EXTRACT_THINGS reads THINGS alone; the others may need a few MiB more
    // for the map and its grids, never the 32 MiB.
    EXPECT_LT(include.peakKilobytes - extract.peakKilobytes, 8 * 1024);
    EXPECT_LT(check.peakKilobytes - extract.peakKilobytes, 8 * 1024);
}

// Whatever the run's own outcome, output that never reached its reader (a
// full disk, a pipe whose reader has gone) ends it with exit code 20.
TEST(Bounds, StandardOutputThatCannotBeWrittenFailsTheRun)
{
    TempFolder folder;
    const std::string wad = folder / "doom.wad";
    std::vector<FixtureLump> lumps = SimpleLevel("E1M1", square, sides, {{32, 32, 90, 1, 7}});
    lumps.push_back({"SECTORS", Bytes(26, 0)});
    WriteFile(wad, BuildWad(lumps));
    WriteFile(folder / "in.dat", ThingFileText({{32, 32, 90, 1, 7}}));
    WriteFile(folder / "nostart.dat", ThingFileText({{32, 32, 90, 3001, 7}}));
    WriteFile(folder / "keys.txt", std::string("Ins e"));
    const std::string grix = BinaryPath("grix"), replay = BinaryPath("molv-replay");
    struct Case {
        std::vector<std::string> command;
        int normalCode;
    } cases[] = {
        {{grix, wad, "LIST_LEVELS"}, 0},
        {{grix, wad, "EXTRACT_THINGS", "1", "1", folder / "x.dat"}, 0},
        {{grix, wad, "CHECK_THINGS", "1", "1", folder / "nostart.dat"}, 1},
        {{grix, wad, "LIST_LEVELS", "extra"}, 10},
        {{grix, wad, "EXTRACT_THINGS", "1", "2", folder / "x.dat"}, 20},
        {{replay, "--keys", folder / "keys.txt", "--", wad, "1", "1", folder / "in.dat", folder / "y.dat"}, 0},
        {{replay, "--keys", folder / "keys.txt", "--", wad, "1"}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command[0] + " " + c.command[2]);
        EXPECT_EQ(RunQuietly(c.command).exitCode, c.normalCode);
        int full = open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        EXPECT_EQ(RunMeasured(c.command, full).exitCode, 20) << "/dev/full";
        close(full);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        EXPECT_EQ(RunMeasured(c.command, ends[1]).exitCode, 20) << "a closed pipe";
        close(ends[1]);
    }
}

}   // namespace
