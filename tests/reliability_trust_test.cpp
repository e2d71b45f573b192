// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of molv and grix that an attacker or a crash would try: links
// and nodes that another user left where root writes, kill -9 and SIGTERM in
// the middle of a save, a file-size limit, and saves that fail with edits
// that must not be lost.
#include "tests/support/process.h"
#include "tests/support/reliability_fixtures.h"
#include "tests/support/texts.h"
#include "tests/support/wad_fixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

// The three writers: molv's save, grix's thing file and grix's new WAD.
enum WriterKind { molvSave, grixExtract, grixInclude };
struct Writer {
    const char *name;
    WriterKind kind;
};
const Writer writers[] = {{"molv", molvSave}, {"EXTRACT_THINGS", grixExtract}, {"INCLUDE_THINGS", grixInclude}};

struct TrustTest : ::testing::Test {
    std::string dir, shared, wad, input, keys, trace, state;
    std::vector<std::string> mounts;

    void SetUp() override
    {
        dir = MakeTempDir();
        chmod(dir.c_str(), 0755);
        shared = dir + "/shared";
        mkdir(shared.c_str(), 0755);
        chmod(shared.c_str(), 01777);
        wad = dir + "/level.wad";
        input = dir + "/things.dat";
        keys = dir + "/keys.txt";
        trace = dir + "/trace.txt";
        state = dir + "/state";
        WriteFile(wad, BuildWad(Room()));
        WriteFile(input, ThingFileText(ManyThings(1000)));
        WriteFile(keys, std::string("Ins e"));
    }
    void TearDown() override
    {
        for (auto m = mounts.rbegin(); m != mounts.rend(); ++m)
            umount2(m->c_str(), MNT_DETACH);
        RemoveTree(dir);
    }

    std::string MountTmpfs(const std::string &name, const std::string &options)
    {
        std::string point = dir + "/" + name;
        mkdir(point.c_str(), 0755);
        if (mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return "";
        mounts.push_back(point);
        return point;
    }

    std::vector<std::string> Command(const Writer &w, const std::string &output)
    {
        switch (w.kind) {
        case molvSave:
            return {BinaryPath("molv-replay"), "--keys", keys, "--trace", trace, "--", wad, "1", "1", input, output};
        case grixExtract:
            return {BinaryPath("grix"), wad, "EXTRACT_THINGS", "1", "1", output};
        default:
            return {BinaryPath("grix"), wad, "INCLUDE_THINGS", "1", "1", input, output};
        }
    }

    // Runs with the state folder in the test's own folder, never the user's.
    RunResult Run(const std::vector<std::string> &command, RunOptions options = {})
    {
        options.environment.push_back("XDG_STATE_HOME=" + state);
        return RunCommand(command, options);
    }

    // What the writer prints before it would create its output.
    std::string Before(const Writer &w)
    {
        return w.kind == molvSave ? molvBanner + "Reading 1000 things...\n"
               : w.kind == grixInclude ? grixBanner + "Reading 1000 things...\n"
                                       : grixBanner;
    }

    // The contents a normal save of the writer gives.
    std::string Normal(const Writer &w)
    {
        const std::string reference = dir + "/reference";
        EXPECT_EQ(Run(Command(w, reference)).exitCode, 0);
        std::string text;
        EXPECT_TRUE(ReadFile(reference, text));
        unlink(reference.c_str());
        return text;
    }
};

// Makes a link as the user nobody, as an attacker in a shared folder would.
void LinkAsNobody(const std::string &target, const std::string &link)
{
    RunOptions options;
    options.asNobody = true;
    options.workingDir = "/";
    RunResult r = RunProgram("/bin/ln", {"-s", target, link}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    ASSERT_EQ(status.st_uid, nobody);
}

bool NeedsRoot()
{
    return geteuid() == 0;
}

// How many times a loop signals a writer: fewer when the programs run under
// a checker (scripts/valgrind-check), which makes each run some fifty times
// slower and has its say on the first few.
int Signals(int wanted)
{
    return getenv("MOLV_RUN_PREFIX") != nullptr ? wanted / 10 : wanted;
}

// A link that another user left in a sticky folder open to all is never
// followed by root: not to a file of root's, not to a place where none is
// yet, not as a folder on the way. A link the kernel's rule allows is.
TEST_F(TrustTest, LinkOfAnotherUserInASharedFolderIsRefused)
{
    if (!NeedsRoot())
        GTEST_SKIP() << "needs root, to make links as another user";
    const std::string secret = dir + "/secret.txt", planted = dir + "/planted.dat";
    const std::string privateFolder = dir + "/private";
    mkdir(privateFolder.c_str(), 0700);
    const std::string nobodysFolder = dir + "/nobodys";
    mkdir(nobodysFolder.c_str(), 0755);
    ASSERT_EQ(chown(nobodysFolder.c_str(), nobody, nobody), 0);
    struct Case {
        const char *what;
        std::string output, linkTarget;
        bool byNobody;
        bool refused;
        std::string lands;   // the file written when the link is followed
    };
    const Case cases[] = {
        {"to a file of root's", shared + "/out.dat", secret, true, true, ""},
        {"leading nowhere", shared + "/out.dat", planted, true, true, ""},
        {"as a folder on the way", shared + "/sub/out.dat", privateFolder, true, true, ""},
        {"root's own link", shared + "/out.dat", secret, false, false, secret},
        {"in the folder of its owner", nobodysFolder + "/out.dat", secret, true, false, secret},
    };
    for (const Writer &w : writers) {
        const std::string normal = Normal(w);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", link " + c.what);
            WriteFile(secret, std::string("root's own\n"));
            chmod(secret.c_str(), 0600);
            unlink(planted.c_str());
            unlink(trace.c_str());
            std::string link = c.output.substr(0, c.output.find("/out.dat"));
            if (link == shared + "/sub")
                unlink(link.c_str());
            else
                link = c.output;
            unlink(link.c_str());
            if (c.byNobody)
                LinkAsNobody(c.linkTarget, link);
            else
                ASSERT_EQ(symlink(c.linkTarget.c_str(), link.c_str()), 0);
            RunResult r = Run(Command(w, c.output));
            std::string text;
            EXPECT_TRUE(ReadFile(secret, text));
            if (c.refused) {
                EXPECT_EQ(r.exitCode, 20);
                EXPECT_EQ(r.out, Before(w) + ProgramErrorLine("output file \"" + c.output +
                                                              "\" is a link of another user"));
                EXPECT_EQ(text, "root's own\n");
                EXPECT_FALSE(FileExists(planted));
                EXPECT_TRUE(ListFolder(privateFolder).empty());
                if (w.kind == molvSave) {
                    // Refused before the screen opens: the trace holds no picture.
                    EXPECT_TRUE(ReadFile(trace, text));
                    EXPECT_EQ(text, "");
                }
            } else {
                EXPECT_EQ(r.exitCode, 0) << r.out;
                EXPECT_EQ(text, normal);
            }
            char read[PATH_MAX];
            ssize_t n = readlink(link.c_str(), read, sizeof read);
            EXPECT_EQ(n > 0 ? std::string(read, static_cast<size_t>(n)) : "", c.linkTarget);
        }
    }
    // The replay's trace is opened by the same rules.
    unlink((shared + "/out.dat").c_str());
    WriteFile(secret, std::string("root's own\n"));
    const std::string traceLink = shared + "/trace.txt";
    LinkAsNobody(secret, traceLink);
    RunResult r = Run({BinaryPath("molv-replay"), "--keys", keys, "--trace", traceLink, "--", wad, "1", "1", input,
                       dir + "/new.dat"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "molv-replay: cannot create trace file \"" + traceLink + "\": it is a link of another user\n");
    std::string text;
    EXPECT_TRUE(ReadFile(secret, text));
    EXPECT_EQ(text, "root's own\n");
}

// Makes a socket node at path; the socket itself is closed again.
bool MakeSocket(const std::string &path)
{
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (s < 0 || path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    bool made = bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(s);
    return made;
}

// An output that is no regular file is refused at once, directly or through
// a link: a pipe never blocks the save, a device node is never replaced.
TEST_F(TrustTest, OutputThatIsNoRegularFileIsRefused)
{
    const std::string pipe = dir + "/pipe", device = dir + "/null", socketNode = dir + "/socket",
                      folder = dir + "/folder";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    ASSERT_TRUE(MakeSocket(socketNode));
    mkdir(folder.c_str(), 0755);
    std::vector<std::string> nodes = {pipe, socketNode, folder};
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        nodes.push_back(device);
    else
        std::cout << "note: no device node can be made here; a device not tried\n";
    for (const std::string &node : nodes) {
        const std::string link = node + "-link";
        ASSERT_EQ(symlink(node.c_str(), link.c_str()), 0);
        struct stat before;
        ASSERT_EQ(lstat(node.c_str(), &before), 0);
        for (const Writer &w : writers) {
            for (const std::string &output : {node, link}) {
                SCOPED_TRACE(std::string(w.name) + ", " + output);
                RunOptions options;
                options.hangGuardSeconds = 20;
                RunResult r = Run(Command(w, output), options);
                EXPECT_EQ(r.exitCode, 20);
                EXPECT_EQ(r.out, Before(w) + ProgramErrorLine("output file \"" + output + "\" is not a regular file"));
                struct stat after;
                ASSERT_EQ(lstat(node.c_str(), &after), 0);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_ino, before.st_ino);
            }
        }
        RunOptions options;
        options.hangGuardSeconds = 20;
        RunResult r = Run({BinaryPath("molv-replay"), "--keys", keys, "--trace", link, "--", wad, "1", "1", input,
                           dir + "/new.dat"},
                          options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "molv-replay: cannot create trace file \"" + link + "\": it is not a regular file\n");
    }
    EXPECT_TRUE(ListFolder(folder).empty());
}


// The system calls of a run, one a line, as strace writes them.
std::vector<std::string> SystemCalls(const std::string &log)
{
    std::vector<std::string> lines;
    std::string text;
    ReadFile(log, text);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The descriptor a call returned, or -1.
int Returned(const std::string &call)
{
    size_t at = call.rfind(" = ");
    return at == std::string::npos ? -1 : atoi(call.c_str() + at + 3);
}

// Every save reaches the disk before it takes the target's name, and the
// folder's new entry reaches it after: the file synced, named, the folder
// synced. Every file of the user's that the programs open is closed on exec.
TEST_F(TrustTest, SaveIsSyncedBeforeAndAfterItsRenameAndEveryFileClosesOnExec)
{
    const std::string strace = FindProgram("strace");
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed";
    for (const Writer &w : writers) {
        for (bool replaces : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (replaces ? ", replacing a file" : ", a new file"));
            const std::string output = dir + "/out.dat", log = dir + "/calls.txt";
            unlink(output.c_str());
            if (replaces)
                WriteFile(output, std::string("old\r\n"));
            std::vector<std::string> command = {strace, "-f", "-qq", "-o", log,
                                                "-e", "trace=open,openat,openat2,close,fsync,rename,renameat,renameat2,linkat"};
            for (const std::string &part : Command(w, output))
                command.push_back(part);
            // The leak checker of a sanitizer build cannot work under a tracer.
            RunOptions options;
            const char *asan = getenv("ASAN_OPTIONS");
            options.environment = {std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
            RunResult r = Run(command, options);
            if (r.exitCode != 0 && r.err.find("strace: ") != std::string::npos && r.err.find("ptrace(") != std::string::npos)
                GTEST_SKIP() << "this host does not let a test follow the system calls of a child: " << r.err;
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            std::vector<std::string> calls = SystemCalls(log);
            // The call that gave the file the target's name.
            int naming = -1;
            for (int i = 0; i < static_cast<int>(calls.size()); ++i)
                if ((calls[i].find("rename") != std::string::npos || calls[i].find("linkat(") != std::string::npos) &&
                    calls[i].find("\"out.dat\"") != std::string::npos && Returned(calls[i]) == 0)
                    naming = i;
            ASSERT_GE(naming, 0) << "the output was never named";
            bool syncedBefore = false, folderSyncedAfter = false;
            std::vector<int> folders;
            for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
                const std::string &call = calls[i];
                bool opens = call.find(" open(") != std::string::npos || call.find(" openat(") != std::string::npos ||
                             call.find(" openat2(") != std::string::npos;
                if (opens && call.find(dir) != std::string::npos && Returned(call) >= 0) {
                    EXPECT_NE(call.find("O_CLOEXEC"), std::string::npos) << call;
                }
                if (opens && call.find("O_DIRECTORY") != std::string::npos && Returned(call) >= 0)
                    folders.push_back(Returned(call));
                if (call.find(" close(") != std::string::npos) {
                    int closed = atoi(call.c_str() + call.find("close(") + 6);
                    folders.erase(std::remove(folders.begin(), folders.end(), closed), folders.end());
                }
                if (call.find(" fsync(") == std::string::npos)
                    continue;
                int descriptor = atoi(call.c_str() + call.find("fsync(") + 6);
                bool folder = std::find(folders.begin(), folders.end(), descriptor) != folders.end();
                if (i < naming && !folder)
                    syncedBefore = true;
                if (i > naming && folder)
                    folderSyncedAfter = true;
            }
            EXPECT_TRUE(syncedBefore);
            EXPECT_TRUE(folderSyncedAfter);
        }
    }
}

// Bytes that every kill of a writer must leave whole: the contents of a
// file as a save leaves it, or as it was.
enum KillOutcome { leftOld, leftNew, leftTorn };

// A level with lumps of some megabytes, so that writing it takes a while.
Bytes LargeLevel()
{
    std::vector<FixtureLump> lumps = Room();
    lumps.push_back({"SECTORS", Bytes(26 * 6000, 1)});
    lumps.push_back({"REJECT", Bytes(4 << 20, 2)});
    return BuildWad(lumps);
}

// The writer killed at random times, from its start to its end: every kill
// leaves the whole old or the whole new file, and nothing beside it but, when
// the kill fell between two system calls, the new file under its temporary
// name, which the next save removes.
TEST_F(TrustTest, KillNineLeavesTheWholeOldOrNewFileAndNothingElse)
{
    WriteFile(wad, LargeLevel());
    WriteFile(input, ThingFileText(ManyThings(30000)));
    const std::string folder = dir + "/out", output = folder + "/out.dat";
    mkdir(folder.c_str(), 0755);
    const std::string old = "the old file\r\n";
    std::mt19937 random(18);
    for (const Writer &w : {writers[0], writers[2]}) {
        SCOPED_TRACE(w.name);
        const std::string normal = Normal(w);
        // Copies of the programs, which never run under a checker: a run
        // killed by SIGKILL leaves no checker's summary.
        std::vector<std::string> command = CopiesForOtherUsers(Command(w, "x"), dir + "/programs");
        command.back() = output;
        // How long a whole run takes, so that the kills fall over all of it.
        auto start = std::chrono::steady_clock::now();
        for (int run = 0; run < 3; ++run) {
            WriteFile(output, old);
            ASSERT_EQ(Run(command).exitCode, 0);
        }
        auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 2;
        int outcomes[3] = {0, 0, 0};
        int leftovers = 0;
        std::vector<std::string> left;   // what the kills so far left, until a save removes it
        for (int run = 0; run < 150; ++run) {
            WriteFile(output, old);
            RunOptions options;
            options.environment.push_back("XDG_STATE_HOME=" + state);
            Background process = StartProgram(command, options, dir + "/run.txt");
            const pid_t pid = process.pid;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole.count() + 1)));
            kill(pid, SIGKILL);
            ASSERT_TRUE(WaitFor(process, std::chrono::seconds(20)));
            std::string text;
            ASSERT_TRUE(ReadFile(output, text));
            KillOutcome outcome = text == old ? leftOld : text == normal ? leftNew : leftTorn;
            ++outcomes[outcome];
            EXPECT_NE(outcome, leftTorn) << "run " << run << ": " << text.size() << " bytes";
            // A kill between naming the complete file and renaming it over the
            // target leaves that name, a whole new file, which the next save
            // of the target removes; anything else is debris.
            std::vector<std::string> names = ListFolder(folder);
            for (const std::string &name : names) {
                if (name == "out.dat" || std::find(left.begin(), left.end(), name) != left.end())
                    continue;
                std::string text;
                EXPECT_TRUE(name.starts_with("out.dat.tmp-" + std::to_string(pid) + "-") &&
                            ReadFile(folder + "/" + name, text) && text == normal)
                    << "run " << run << " left " << name << " of " << text.size() << " bytes";
                ++leftovers;
            }
            left = names;
        }
        // A whole run removes what the killed ones left.
        ASSERT_EQ(Run(command).exitCode, 0);
        EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"out.dat"});
        std::cout << "note: " << w.name << ", 150 kills over " << whole.count() << " us: " << outcomes[leftOld]
                  << " old, " << outcomes[leftNew] << " new, " << outcomes[leftTorn] << " torn, " << leftovers
                  << " whole new files left under a temporary name\n";
    }
}


// SIGTERM, SIGINT or SIGHUP to grix in the middle of its write ends it as
// the signal does, and leaves the old file and nothing beside it.
TEST_F(TrustTest, SignalToGrixMidWriteLeavesNothingBehind)
{
    WriteFile(wad, LargeLevel());
    const std::string folder = dir + "/out", output = folder + "/out.wad";
    mkdir(folder.c_str(), 0755);
    const std::string old = "the old file\r\n";
    std::mt19937 random(18);
    const Writer &w = writers[2];
    const std::string normal = Normal(w);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(Command(w, output)).exitCode, 0);
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    int ended = 0;
    for (int run = 0; run < Signals(60); ++run) {
        const int signalNumber = run % 3 == 0 ? SIGTERM : run % 3 == 1 ? SIGINT : SIGHUP;
        WriteFile(output, old);
        Background process = StartProgram(Command(w, output), {}, dir + "/run.txt");
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole.count() + 1)));
        kill(process.pid, signalNumber);
        ASSERT_TRUE(WaitFor(process, std::chrono::seconds(20)));
        EXPECT_TRUE(process.exitCode == 0 || process.exitCode == 128 + signalNumber) << process.exitCode;
        ended += process.exitCode != 0;
        std::string text;
        ASSERT_TRUE(ReadFile(output, text));
        // A signal after the rename finds the new file in place.
        EXPECT_TRUE(text == normal || (process.exitCode != 0 && text == old)) << "run " << run;
        EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"out.wad"}) << "run " << run;
    }
    std::cout << "note: " << Signals(60) << " signals, " << ended << " ended grix before its end\n";
}

// Runs command under a file-size limit of blocks as a shell's ulimit sets
// it, with SIGXFSZ as the system leaves it: a write past the limit would
// kill the program unless it ignores the signal.
RunResult RunWithFileSizeLimit(const std::vector<std::string> &command, int blocks,
                               const std::vector<std::string> &environment)
{
    std::vector<std::string> arguments = {"-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\""};
    arguments.insert(arguments.end(), command.begin(), command.end());
    RunOptions options;
    options.environment = environment;
    return RunProgram("/bin/sh", arguments, options);
}

// A file-size limit is a failed write like a full disk: the error line and
// exit code 20, the old file as it was, no signal death.
TEST_F(TrustTest, FileSizeLimitIsAnErrorNotADeath)
{
    const std::string folder = dir + "/out";
    mkdir(folder.c_str(), 0755);
    const std::string old = "the old file\r\n";
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        const std::string output = folder + "/out.dat";
        WriteFile(output, old);
        // A WAD of this level and the thing file of its one thing stay within
        // a few blocks; the limit is made for the thousand things of the input.
        WriteFile(wad, BuildWad(SimpleLevel("E1M1", {{-100, -100}, {100, 100}}, {{0, 1}}, ManyThings(1000))));
        RunResult r = RunWithFileSizeLimit(Command(w, output), 8, {"XDG_STATE_HOME=" + state});
        EXPECT_EQ(r.exitCode, 20) << r.out;
        // molv's line goes on to say where the edits are.
        EXPECT_NE(r.out.find("Program Error: *** error writing output file \"" + output + "\""), std::string::npos)
            << r.out;
        std::string text;
        EXPECT_TRUE(ReadFile(output, text));
        EXPECT_EQ(text, old);
        EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"out.dat"});
    }
}

// molv's failed final save keeps the edits: in a rescue file of the state
// folder, else of the temporary folder, and the one line says where; only
// when neither takes a file are they lost, and the line says that too.
TEST_F(TrustTest, FailedFinalSaveKeepsTheEditsInARescueFile)
{
    if (!NeedsRoot())
        GTEST_SKIP() << "needs root, to mount a full file system";
    const std::string full = MountTmpfs("full", "size=8k");
    ASSERT_FALSE(full.empty()) << "a tmpfs cannot be mounted here";
    const std::string output = full + "/out.dat";
    const std::string normal = Normal(writers[0]);
    const std::string notAFolder = dir + "/not-a-folder", temporary = dir + "/tmp";
    WriteFile(notAFolder, std::string("a file\n"));
    mkdir(temporary.c_str(), 0755);
    struct Case {
        const char *what;
        std::string stateHome, temporaryFolder, rescueFolder, prefix;
    };
    const Case cases[] = {
        {"state folder", state, temporary, state + "/molv/rescue", "out-"},
        {"temporary folder", notAFolder, temporary, temporary, "molv-rescue-out-"},
        // A file-size limit below the list's size stops both rescue files.
        {"neither", state, temporary, "", ""},
    };
    WriteFile(keys, std::string("Ins e"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.environment = {"XDG_STATE_HOME=" + c.stateHome, "TMPDIR=" + c.temporaryFolder};
        if (c.rescueFolder.empty())
            options.fileSizeLimit = 4096;
        RunResult r = RunCommand(Command(writers[0], output), options);
        EXPECT_EQ(r.exitCode, 20);
        const std::string failed = "error writing output file \"" + output + "\"";
        if (c.rescueFolder.empty()) {
            EXPECT_TRUE(r.out.ends_with(ProgramErrorLine(failed + ", edits lost: no file could be written")))
                << r.out;
            EXPECT_TRUE(ListFolder(temporary).empty());
            continue;
        }
        std::vector<std::string> rescued = ListFolder(c.rescueFolder);
        ASSERT_EQ(rescued.size(), 1u);
        EXPECT_TRUE(rescued[0].starts_with(c.prefix)) << rescued[0];
        const std::string path = c.rescueFolder + "/" + rescued[0];
        EXPECT_TRUE(r.out.ends_with(ProgramErrorLine(failed + ", edits saved to \"" + path + "\""))) << r.out;
        std::string text;
        EXPECT_TRUE(ReadFile(path, text));
        EXPECT_EQ(text, normal);
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        unlink(path.c_str());
    }
}


// A file open to all in a folder that nobody may not write is written in
// place, and a kill at any time leaves either the whole old or the whole new
// file, or a whole copy of the old one in the user's state folder.
TEST_F(TrustTest, InPlaceWriteKeepsACopyOfTheOldContentsUntilTheNewAreOnDisk)
{
    if (!NeedsRoot())
        GTEST_SKIP() << "needs root, to run the programs as the user nobody";
    WriteFile(input, ThingFileText(ManyThings(30000)));
    const std::string closed = dir + "/closed", output = closed + "/shared.dat";
    mkdir(closed.c_str(), 0755);
    const std::string nobodysState = dir + "/nobody-state", backups = nobodysState + "/molv/backup";
    mkdir(nobodysState.c_str(), 0755);
    ASSERT_EQ(chown(nobodysState.c_str(), nobody, nobody), 0);
    std::string old = ThingFileText(ManyThings(20000));
    const Writer &w = writers[0];
    const std::string normal = Normal(w);
    RunOptions options;
    options.asNobody = true;
    options.workingDir = dir + "/for-nobody";
    options.environment = {"XDG_STATE_HOME=" + nobodysState};
    std::vector<std::string> command = CopiesForOtherUsers(Command(w, "x"), options.workingDir);
    command.back() = output;
    const std::string traces = dir + "/traces";
    mkdir(traces.c_str(), 0755);
    chmod(traces.c_str(), 0777);
    command[4] = traces + "/trace.txt";
    // Where no copy can be made, the file is not written in place; the edits
    // go to the temporary folder.
    {
        RunOptions noState = options;
        noState.environment = {"XDG_STATE_HOME=" + input, "TMPDIR=" + traces};
        WriteFile(output, old);
        chmod(output.c_str(), 0666);
        RunResult r = RunCommand(command, noState);
        EXPECT_EQ(r.exitCode, 20);
        const std::string line = "Program Error: *** error writing output file \"" + output +
                                 "\", edits saved to \"" + traces + "/molv-rescue-shared-";
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        std::string text;
        EXPECT_TRUE(ReadFile(output, text));
        EXPECT_EQ(text, old);
    }
    auto start = std::chrono::steady_clock::now();
    WriteFile(output, old);
    RunResult whole = RunCommand(command, options);
    ASSERT_EQ(whole.exitCode, 0) << whole.out;
    auto time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    struct stat status;
    ASSERT_EQ(stat(backups.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, nobody);
    EXPECT_TRUE(ListFolder(backups).empty());
    std::mt19937 random(18);
    int outcomes[3] = {0, 0, 0};
    for (int run = 0; run < 100; ++run) {
        WriteFile(output, old);
        chmod(output.c_str(), 0666);
        Background process = StartProgram(command, options, dir + "/run.txt");
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (time.count() + 1)));
        kill(process.pid, SIGKILL);
        ASSERT_TRUE(WaitFor(process, std::chrono::seconds(20)));
        std::string text;
        ASSERT_TRUE(ReadFile(output, text));
        KillOutcome outcome = text == old ? leftOld : text == normal ? leftNew : leftTorn;
        ++outcomes[outcome];
        std::vector<std::string> copies = ListFolder(backups);
        if (outcome == leftTorn) {
            ASSERT_EQ(copies.size(), 1u) << "run " << run << ": a torn file and no copy";
            std::string copy;
            EXPECT_TRUE(ReadFile(backups + "/" + copies[0], copy));
            EXPECT_EQ(copy, old) << "run " << run;
        }
        for (const std::string &name : copies)
            unlink((backups + "/" + name).c_str());
        EXPECT_EQ(ListFolder(closed), std::vector<std::string>{"shared.dat"});
    }
    std::cout << "note: in place, 100 kills over " << time.count() << " us: " << outcomes[leftOld] << " old, "
              << outcomes[leftNew] << " new, " << outcomes[leftTorn] << " torn with a whole copy\n";
}

// Polls the trace until it holds text, for up to a minute (a checker slows
// the program down).
bool TraceHolds(const std::string &path, const std::string &text)
{
    for (int i = 0; i < 6000; ++i) {
        std::string read;
        if (ReadFile(path, read) && read.find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The rescue after a signal goes to the state folder when no OUTPUT.save
// can be made beside the output.
TEST_F(TrustTest, SignalRescueGoesToTheStateFolderWhenNoSaveFileCanBeMade)
{
    const std::string folder = dir + "/out", output = folder + "/out.dat";
    mkdir(folder.c_str(), 0755);
    WriteFile(output + ".save", std::string("taken\n"));
    for (int i = 1; i < 1000; ++i)
        WriteFile(output + ".save." + std::to_string(i), std::string("taken\n"));
    // An insertion, then keys enough to keep the replay busy until the signal.
    std::string script = "Ins";
    for (int i = 0; i < 200000; ++i)
        script += " left";
    WriteFile(keys, script);
    RunOptions options;
    options.environment = {"XDG_STATE_HOME=" + state};
    Background process = StartProgram(Command(writers[0], output), options, dir + "/run.txt");
    ASSERT_TRUE(TraceHolds(trace, "key 0x4B00"));
    kill(process.pid, SIGTERM);
    ASSERT_TRUE(WaitFor(process, std::chrono::seconds(20)));
    EXPECT_EQ(process.exitCode, 20);
    std::vector<std::string> rescued = ListFolder(state + "/molv/rescue");
    ASSERT_EQ(rescued.size(), 1u);
    const std::string path = state + "/molv/rescue/" + rescued[0];
    std::string out, text;
    ReadFile(dir + "/run.txt", out);
    EXPECT_TRUE(out.ends_with(ProgramErrorLine("editing ended by a signal, edits saved to \"" + path + "\""))) << out;
    EXPECT_TRUE(ReadFile(path, text));
    EXPECT_TRUE(text.starts_with("VNH - THINGS\r\n1001\r\n")) << text.substr(0, 40);
    EXPECT_EQ(ListFolder(folder).size(), 1000u);
}

}  // namespace
