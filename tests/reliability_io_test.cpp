// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of molv and grix against failing files: a full disk, an output
// folder that cannot be written, sources that are no plain files, a pipe that
// closes early and a file that shrinks while it is read. Each must end with
// its own error line and exit code 20, leave an existing target as it was and
// leave no temporary file behind.
#include "tests/support/process.h"
#include "tests/support/reliability_fixtures.h"
#include "tests/support/texts.h"
#include "tests/support/wad_fixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs command, its program first.
// A WAD whose directory comes right after the header, before a large
// VERTEXES lump, so that a cut after the first block of the file leaves the
// directory whole and takes the vertices.
Bytes WadWithDirectoryFirst()
{
    std::vector<FixtureVertex> vertices;
    for (int i = 0; i < 20000; ++i)
        vertices.push_back({i % 2000 - 1000, i / 20 - 500});
    std::vector<FixtureLump> lumps =
        SimpleLevel("E1M1", vertices, {{0, 1}, {1, 2}}, {{500, 500, 90, 1, 7}});
    Bytes data;
    const int32_t directoryBytes = 16 * static_cast<int32_t>(lumps.size());
    Bytes wad = {'I', 'W', 'A', 'D'};
    PutLong(wad, static_cast<int64_t>(lumps.size()));
    PutLong(wad, 12);
    for (const FixtureLump &lump : lumps) {
        PutLong(wad, 12 + directoryBytes + static_cast<int64_t>(data.size()));
        PutLong(wad, static_cast<int64_t>(lump.data.size()));
        for (size_t i = 0; i < 8; ++i)
            wad.push_back(i < lump.name.size() ? static_cast<uint8_t>(lump.name[i]) : 0);
        data.insert(data.end(), lump.data.begin(), lump.data.end());
    }
    wad.insert(wad.end(), data.begin(), data.end());
    return wad;
}

struct Writer;

struct ReliabilityTest : ::testing::Test {
    std::string dir, wad, input, keys;
    std::vector<std::string> mounts;

    void SetUp() override
    {
        dir = MakeTempDir();
        wad = dir + "/level.wad";
        input = dir + "/things.dat";
        keys = dir + "/keys.txt";
        WriteFile(wad, BuildWad(Room()));
        WriteFile(input, ThingFileText(ManyThings(1000)));
        // An insertion, then exit with saving: the run gets to the output.
        WriteFile(keys, std::string("Ins e"));
        // A pipe whose reader has gone must not end the test itself.
        signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override
    {
        for (auto m = mounts.rbegin(); m != mounts.rend(); ++m)
            umount2(m->c_str(), MNT_DETACH);
        RemoveTree(dir);
    }

    // A tmpfs at dir/name, or "" when this host does not allow mounting.
    std::string MountTmpfs(const std::string &name, const std::string &options)
    {
        std::string point = dir + "/" + name;
        mkdir(point.c_str(), 0755);
        if (mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return "";
        mounts.push_back(point);
        return point;
    }

    // What the writer makes of the fixture where it may create files, to
    // compare a file written some other way with.
    std::string NormalOutput(const Writer &w);

    // command, whose last argument is its output, run as nobody from copies
    // of the program and its inputs in a folder open to it; the output keeps
    // its name.
    RunResult RunAsNobody(std::vector<std::string> command)
    {
        std::string output = command.back();
        command.pop_back();
        RunOptions options;
        options.workingDir = dir + "/for-nobody";
        options.asNobody = true;
        // Writing in place keeps a copy of the old contents in nobody's own state folder.
        const std::string state = dir + "/nobody-state";
        mkdir(state.c_str(), 0700);
        if (chown(state.c_str(), 65534, 65534) != 0)
            ADD_FAILURE() << "cannot give " << state << " to nobody";
        options.environment = {"XDG_STATE_HOME=" + state};
        command = CopiesForOtherUsers(command, options.workingDir);
        command.push_back(output);
        return RunCommand(command, options);
    }

    std::vector<std::string> Molv(const std::string &wadName, const std::string &inputName,
                                  const std::string &output)
    {
        return {BinaryPath("molv-replay"), "--keys", keys, "--", wadName, "1", "1", inputName, output};
    }
    std::vector<std::string> Include(const std::string &wadName, const std::string &inputName,
                                     const std::string &output)
    {
        return {BinaryPath("grix"), wadName, "INCLUDE_THINGS", "1", "1", inputName, output};
    }
};

// Which of the two programs writes, and the line it prints just before it
// writes its output.
struct Writer {
    const char *name;
    bool molv;
};
const Writer writers[] = {{"molv", true}, {"grix", false}};

std::string ReliabilityTest::NormalOutput(const Writer &w)
{
    const std::string reference = dir + "/reference";
    unlink(reference.c_str());
    EXPECT_EQ(RunCommand(w.molv ? Molv(wad, input, reference) : Include(wad, input, reference)).exitCode, 0);
    std::string text;
    EXPECT_TRUE(ReadFile(reference, text));
    unlink(reference.c_str());
    return text;
}

std::string WritingLine(const Writer &w, const std::string &output)
{
    return w.molv ? "Saving 1001 things...\n"
                  : "Writing level E1M1 with 1000 things to \"" + output + "\"...\n";
}

TEST_F(ReliabilityTest, FullDiskIsAWriteErrorAndKeepsTheTarget)
{
    const std::string old = "the target as it was\r\n";
    for (const Writer &w : writers) {
        struct Place {
            std::string what, folder, output;
            rlim_t limit;
        };
        // (/dev/full is no regular file, and refused as that before any write.)
        std::vector<Place> places;
        std::string tiny = MountTmpfs(std::string("tiny-") + w.name, "size=8k");
        if (!tiny.empty())
            places.push_back({"full tmpfs", tiny, tiny + "/new", RLIM_INFINITY});
        else
            std::cout << "note: tmpfs cannot be mounted here; full tmpfs not tried\n";
        std::string limited = dir + "/limited-" + w.name;
        mkdir(limited.c_str(), 0755);
        places.push_back({"file size limit", limited, limited + "/new", 4096});

        for (const Place &p : places) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.what);
            if (!p.folder.empty())
                WriteFile(p.output, old);
            std::vector<std::string> before = p.folder.empty() ? std::vector<std::string>{} : ListFolder(p.folder);
            RunOptions options;
            options.fileSizeLimit = p.limit;
            const std::string state = dir + "/state";
            options.environment = {"XDG_STATE_HOME=" + state};
            RunResult r = RunCommand(w.molv ? Molv(wad, input, p.output) : Include(wad, input, p.output), options);
            EXPECT_EQ(r.exitCode, 20);
            EXPECT_EQ(r.err, "");
            // molv's edits go to a rescue file, which the limit stops as well.
            std::string rescue;
            std::vector<std::string> rescued = ListFolder(state + "/molv/rescue");
            if (w.molv && p.limit == RLIM_INFINITY && rescued.size() == 1)
                rescue = ", edits saved to \"" + state + "/molv/rescue/" + rescued[0] + "\"";
            else if (w.molv)
                rescue = ", edits lost: no file could be written";
            for (const std::string &name : rescued)
                unlink((state + "/molv/rescue/" + name).c_str());
            std::string tail = WritingLine(w, p.output) +
                               ProgramErrorLine("error writing output file \"" + p.output + "\"" + rescue);
            EXPECT_TRUE(r.out.size() >= tail.size() &&
                        r.out.compare(r.out.size() - tail.size(), tail.size(), tail) == 0)
                << r.out;
            if (!p.folder.empty()) {
                std::string text;
                EXPECT_TRUE(ReadFile(p.output, text));
                EXPECT_EQ(text, old);
                EXPECT_EQ(ListFolder(p.folder), before);
            }
        }
    }
}

TEST_F(ReliabilityTest, OutputFolderThatCannotBeWrittenIsRefusedBeforeSaving)
{
    const std::string old = "the target as it was\r\n";
    bool root = geteuid() == 0;
    for (const Writer &w : writers) {
        struct Place {
            std::string what, folder, output;
            bool asNobody;
        };
        std::vector<Place> places = {
            {"missing folder", dir, dir + "/missing/new", false},
        };
        std::string ro = MountTmpfs(std::string("ro-") + w.name, "size=64k");
        if (!ro.empty()) {
            // The target exists; then the file system turns read-only.
            WriteFile(ro + "/new", old);
            if (mount("tmpfs", ro.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0)
                places.push_back({"read-only file system", ro, ro + "/new", false});
        }
        if (ro.empty() || places.size() == 1)
            std::cout << "note: no read-only mount here; read-only file system not tried\n";
        if (root) {
            // Root may write anywhere; nobody may not write into root's folder.
            std::string folder = dir + "/root-only-" + w.name;
            mkdir(folder.c_str(), 0755);
            chmod(dir.c_str(), 0755);
            places.push_back({"folder of another user", folder, folder + "/new", true});
        } else {
            std::cout << "note: not root; the folder of another user not tried\n";
        }

        for (const Place &p : places) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.what);
            std::vector<std::string> before = ListFolder(p.folder);
            std::vector<std::string> command = w.molv ? Molv(wad, input, p.output) : Include(wad, input, p.output);
            RunOptions options;
            if (p.asNobody) {
                // nobody may not enter every folder above the build or the
                // test's files; it runs copies from a folder open to it.
                options.workingDir = dir + "/for-nobody";
                command = CopiesForOtherUsers(command, options.workingDir);
                options.asNobody = true;
            }
            RunResult r = RunCommand(command, options);
            EXPECT_EQ(r.exitCode, 20);
            EXPECT_EQ(r.err, "");
            std::string expected =
                w.molv ? molvBanner + "Reading 1000 things...\n"
                       : grixBanner + "Reading 1000 things...\n";
            EXPECT_EQ(r.out, expected + ProgramErrorLine("unable to create output file \"" + p.output + "\""));
            EXPECT_EQ(ListFolder(p.folder), before);
        }
    }
}

TEST_F(ReliabilityTest, SourcesAndTargetsThatAreFolders)
{
    const std::string folder = dir + "/folder";
    mkdir(folder.c_str(), 0755);
    const std::string output = dir + "/new";
    struct Case {
        const char *what;
        std::vector<std::string> command;
        std::string expected;
    };
    const Case cases[] = {
        {"molv, WAD", Molv(folder, input, output),
         molvBanner + ProgramErrorLine("unable to open WAD file \"" + folder + "\"")},
        {"molv, input", Molv(wad, folder, output),
         molvBanner + ProgramErrorLine("unable to open input file \"" + folder + "\"")},
        {"molv, output", Molv(wad, input, folder),
         molvBanner + "Reading 1000 things...\n" +
             ProgramErrorLine("output file \"" + folder + "\" is not a regular file")},
        {"grix, WAD", Include(folder, input, output),
         grixBanner + ProgramErrorLine("unable to open WAD file \"" + folder + "\"")},
        {"grix, input", Include(wad, folder, output),
         grixBanner + ProgramErrorLine("unable to open input file \"" + folder + "\"")},
        {"grix, output", Include(wad, input, folder),
         grixBanner + "Reading 1000 things...\n" +
             ProgramErrorLine("output file \"" + folder + "\" is not a regular file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> before = ListFolder(dir);
        RunResult r = RunCommand(c.command);
        EXPECT_EQ(r.exitCode, 20);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ListFolder(dir), before);
        EXPECT_TRUE(ListFolder(folder).empty());
    }
}

// Writes bytes into the pipe at path once a reader has opened it, then closes
// it, so that the reader meets the end of the file after them. Gives up after
// ten seconds without a reader.
void FeedPipe(const std::string &path, const std::string &bytes)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int descriptor = -1;
    while (descriptor < 0 && std::chrono::steady_clock::now() < deadline) {
        descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (descriptor < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (descriptor < 0)
        return;
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close(descriptor);
}

TEST_F(ReliabilityTest, PipeThatClosesEarly)
{
    const std::string pipe = dir + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string output = dir + "/new";
    Bytes wholeWad = BuildWad(Room());
    const std::string shortInput = "VNH - THINGS\r\n3\r\n    1     2     3     4     5\r\n";
    struct Case {
        const char *what;
        std::vector<std::string> command;
        std::string written;    // what the pipe gives before it closes
        std::string expected;
    };
    const Case cases[] = {
        // The header ends inside the lump count.
        {"molv, WAD cut in its header", Molv(pipe, input, output), std::string("IWAD\x06\x00", 6),
         molvBanner + ProgramErrorLine("error reading WAD file")},
        // A whole WAD, but a pipe cannot be positioned at its directory.
        {"molv, whole WAD", Molv(pipe, input, output), std::string(wholeWad.begin(), wholeWad.end()),
         molvBanner + ProgramErrorLine("WAD file positioning error")},
        {"molv, input cut after a thing", Molv(wad, pipe, output), shortInput,
         molvBanner + "Reading 3 things...\n" + ProgramErrorLine("error reading from input file")},
        {"grix, WAD cut in its header", Include(pipe, input, output), "IW",
         grixBanner + ProgramErrorLine("error reading WAD file")},
        {"grix, whole WAD", Include(pipe, input, output), std::string(wholeWad.begin(), wholeWad.end()),
         grixBanner + ProgramErrorLine("WAD file positioning error")},
        {"grix, input cut after a thing", Include(wad, pipe, output), shortInput,
         grixBanner + "Reading 3 things...\n" + ProgramErrorLine("error reading from input file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::thread feeder(FeedPipe, pipe, c.written);
        RunResult r = RunCommand(c.command);
        feeder.join();
        EXPECT_EQ(r.exitCode, 20);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(FileExists(output));
    }
}

TEST_F(ReliabilityTest, FileThatShrinksWhileItIsRead)
{
    const std::string bigWad = dir + "/big.wad";
    const Bytes wadBytes = WadWithDirectoryFirst();
    const std::string inputText = ThingFileText(ManyThings(1000));
    const std::string output = dir + "/new";
    const std::string missing = dir + "/missing.dat";
    struct Case {
        const char *what;
        std::vector<std::string> command;
        std::string shrinking;
        off_t cutTo;
        std::string unshrunk;   // what the same run prints on the whole file
        std::string expected;
    };
    // Each file is cut before the program's second read from it, when it has
    // had the first block: the WAD keeps its header and directory but loses
    // most of its vertices, the input keeps its first 150 lines whole.
    const off_t wadCut = 6000;
    const off_t inputCut = static_cast<off_t>(std::string("VNH - THINGS\r\n1000\r\n").size() + 150 * 31);
    const Case cases[] = {
        {"molv, WAD", Molv(bigWad, missing, output), bigWad, wadCut,
         molvBanner + ProgramErrorLine("unable to open input file \"" + missing + "\""),
         molvBanner + ProgramErrorLine("error reading WAD file")},
        {"molv, input", Molv(wad, input, output), input, inputCut, "",
         molvBanner + "Reading 1000 things...\n" + ProgramErrorLine("error reading from input file")},
        // INCLUDE_THINGS copies the level's lumps from the WAD as it writes
        // the new one, so the cut comes to light there and takes the new
        // file with it.
        {"grix, WAD", Include(bigWad, input, output), bigWad, wadCut, "",
         grixBanner + "Reading 1000 things...\n" + "Writing level E1M1 with 1000 things to \"" + output +
             "\"...\n" + ProgramErrorLine("error reading WAD file")},
        {"grix, input", Include(wad, input, output), input, inputCut, "",
         grixBanner + "Reading 1000 things...\n" + ProgramErrorLine("error reading from input file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(bigWad, wadBytes);
        WriteFile(input, inputText);
        std::vector<std::string> before = ListFolder(dir);
        if (!c.unshrunk.empty()) {
            RunResult whole = RunCommand(c.command);
            EXPECT_EQ(whole.out, c.unshrunk);
        }
        RunOptions options;
        options.shrinkPath = c.shrinking;
        options.shrinkTo = c.cutTo;
        options.shrinkAtRead = 2;
        RunResult r = RunCommand(c.command, options);
        if (!r.traceable)
            GTEST_SKIP() << "this host does not let a test follow the system calls of a child";
        EXPECT_TRUE(r.shrunk);
        EXPECT_EQ(r.exitCode, 20);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ListFolder(dir), before);
    }
}

// Owner, group and permission bits of a file, or all -1 when it is missing.
struct Ownership {
    long uid = -1, gid = -1, mode = -1;
    bool operator==(const Ownership &) const = default;
};

Ownership OwnershipOf(const std::string &path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return {};
    return {static_cast<long>(status.st_uid), static_cast<long>(status.st_gid), static_cast<long>(status.st_mode & 07777)};
}

std::ostream &operator<<(std::ostream &out, const Ownership &o)
{
    return out << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

// A user who may not write into a folder may still write a file in it that
// is open to everybody: the output is checked for that user before editing,
// and a file the folder will not take a temporary file beside is written in
// place, keeping its owner and mode.
TEST_F(ReliabilityTest, OutputIsCheckedForTheUserAndAWritableFileIsWrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the programs as the user nobody";
    chmod(dir.c_str(), 0755);
    const std::string open = dir + "/open", closed = dir + "/closed";
    mkdir(open.c_str(), 0777);
    chmod(open.c_str(), 0777);
    mkdir(closed.c_str(), 0755);
    const std::string traces = dir + "/traces";
    mkdir(traces.c_str(), 0777);
    chmod(traces.c_str(), 0777);
    const std::string trace = traces + "/trace.txt";
    const std::string old = "the target as it was\r\n";
    struct Case {
        const char *what;
        std::string output;
        mode_t mode;        // of an existing output; 0 for none
        bool refused;
    };
    const Case cases[] = {
        {"missing file in a closed folder", closed + "/new.dat", 0, true},
        {"read-only file in an open folder", open + "/read-only.dat", 0444, true},
        {"open file in a closed folder", closed + "/shared.dat", 0666, false},
    };
    for (const Writer &w : writers) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.what);
            unlink(c.output.c_str());
            if (c.mode != 0) {
                WriteFile(c.output, old);
                chmod(c.output.c_str(), c.mode);
            }
            const std::string folder = c.output.substr(0, c.output.rfind('/'));
            unlink(trace.c_str());
            std::vector<std::string> before = ListFolder(folder);
            Ownership owner = OwnershipOf(c.output);
            RunResult r = RunAsNobody(w.molv ? std::vector<std::string>{BinaryPath("molv-replay"), "--keys", keys,
                                                                        "--trace", trace, "--", wad, "1", "1",
                                                                        input, c.output}
                                             : Include(wad, input, c.output));
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(ListFolder(folder), before);
            EXPECT_EQ(OwnershipOf(c.output), owner);
            std::string text;
            if (c.refused) {
                const std::string expected = (w.molv ? molvBanner : grixBanner) + "Reading 1000 things...\n";
                EXPECT_EQ(r.exitCode, 20);
                EXPECT_EQ(r.out, expected + ProgramErrorLine("unable to create output file \"" + c.output + "\""));
                // molv asks before the screen opens: no picture, no key.
                if (w.molv) {
                    EXPECT_TRUE(ReadFile(trace, text));
                    EXPECT_EQ(text, "");
                }
                if (c.mode != 0) {
                    EXPECT_TRUE(ReadFile(c.output, text));
                    EXPECT_EQ(text, old);
                }
            } else {
                EXPECT_EQ(r.exitCode, 0) << r.out;
                EXPECT_TRUE(r.out.ends_with(WritingLine(w, c.output))) << r.out;
                ASSERT_TRUE(ReadFile(c.output, text));
                EXPECT_EQ(text, NormalOutput(w));
            }
        }
    }
}

// Replacing a file leaves it as it was but for its contents: its owner,
// group and mode stay, and a link stays a link, its target made when there
// is none yet.
TEST_F(ReliabilityTest, ReplacingKeepsOwnerGroupModeAndLinks)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the old file to another user";
    const std::string made = dir + "/made";
    mkdir(made.c_str(), 0755);
    struct Case {
        const char *what;
        std::string output;      // given to the program
        std::string lands;       // the file that must receive the contents
        std::vector<std::pair<std::string, std::string>> links;   // name, target
    };
    const Case cases[] = {
        {"file of another user", dir + "/theirs.dat", dir + "/theirs.dat", {}},
        {"link that leads nowhere", dir + "/link.dat", made + "/target.dat", {{dir + "/link.dat", "made/target.dat"}}},
        {"chain of links", dir + "/first.dat", made + "/end.dat",
         {{dir + "/first.dat", "second.dat"}, {dir + "/second.dat", made + "/end.dat"}}},
    };
    for (const Writer &w : writers) {
        const std::string expected = NormalOutput(w);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.what);
            unlink(c.lands.c_str());
            for (const auto &[name, target] : c.links) {
                unlink(name.c_str());
                ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
            }
            Ownership owner;
            if (c.links.empty()) {
                WriteFile(c.lands, std::string("the old file\r\n"));
                ASSERT_EQ(chown(c.lands.c_str(), 65534, 65534), 0);
                ASSERT_EQ(chmod(c.lands.c_str(), 0640), 0);
                owner = OwnershipOf(c.lands);
            }
            RunResult r = RunCommand(w.molv ? Molv(wad, input, c.output) : Include(wad, input, c.output));
            EXPECT_EQ(r.exitCode, 0) << r.out;
            EXPECT_EQ(r.err, "");
            std::string text;
            ASSERT_TRUE(ReadFile(c.lands, text));
            EXPECT_EQ(text, expected);
            if (c.links.empty()) {
                EXPECT_EQ(OwnershipOf(c.lands), owner);
            }
            for (const auto &[name, target] : c.links) {
                char read[PATH_MAX];
                ssize_t n = readlink(name.c_str(), read, sizeof read);
                EXPECT_EQ(n > 0 ? std::string(read, static_cast<size_t>(n)) : "", target) << name;
            }
        }
    }
    EXPECT_EQ(ListFolder(made), (std::vector<std::string>{"end.dat", "target.dat"}));
}

// A file system without room keeps the target as it was: without room for a
// new file beside it the target is not written in place instead, and in
// place (for a user who may not write the folder) the room for the new
// contents is reserved before a byte of the old ones changes.
TEST_F(ReliabilityTest, NoRoomKeepsTheTargetAlsoInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to mount a small file system and run the programs as nobody";
    chmod(dir.c_str(), 0755);
    const std::string old = "the target as it was\r\n";
    struct Place {
        const char *what;
        const char *options;   // of the tmpfs
        bool asNobody;
        bool creates;          // fails creating the file, not writing it
    };
    const Place places[] = {
        // Room for the folder and one file, the target.
        {"no room for a new file", "size=64k,nr_inodes=2", false, true},
        // Room for the old contents, not the new; a folder of root's.
        {"no room in place", "size=8k,mode=0755", true, false},
    };
    for (const Writer &w : writers) {
        for (const Place &p : places) {
            SCOPED_TRACE(std::string(w.name) + ", " + p.what);
            std::string full = MountTmpfs(std::string(p.creates ? "inodes-" : "tiny-") + w.name, p.options);
            if (full.empty())
                GTEST_SKIP() << "this host does not allow mounting a tmpfs";
            const std::string output = full + "/shared.dat";
            WriteFile(output, old);
            chmod(output.c_str(), 0666);
            std::vector<std::string> command = w.molv ? Molv(wad, input, output) : Include(wad, input, output);
            const std::string state = dir + (p.asNobody ? "/nobody-state" : "/state");
            RunOptions options;
            options.environment = {"XDG_STATE_HOME=" + state};
            RunResult r = p.asNobody ? RunAsNobody(command) : RunCommand(command, options);
            EXPECT_EQ(r.exitCode, 20);
            // molv's edits go to a rescue file of the state folder.
            std::string rescue;
            const std::string rescues = state + "/molv/rescue";
            for (const std::string &name : ListFolder(rescues)) {
                rescue = ", edits saved to \"" + rescues + "/" + name + "\"";
                unlink((rescues + "/" + name).c_str());
            }
            EXPECT_EQ(rescue.empty(), !w.molv);
            const std::string reading = (w.molv ? molvBanner : grixBanner) + "Reading 1000 things...\n";
            EXPECT_EQ(r.out, p.creates ? reading + ProgramErrorLine("unable to create output file \"" + output + "\"" + rescue)
                                       : reading + WritingLine(w, output) +
                                             ProgramErrorLine("error writing output file \"" + output + "\"" + rescue));
            std::string text;
            EXPECT_TRUE(ReadFile(output, text));
            EXPECT_EQ(text, old);
            EXPECT_EQ(ListFolder(full), (std::vector<std::string>{"shared.dat"}));
        }
    }
}

}  // namespace
