// SPDX-License-Identifier: GPL-2.0-or-later
// The process runner of the tests: one child set-up for programs run to
// their end and programs left in the background, the run prefix, and the
// tracer that cuts a file under a reading program.
#include "tests/support/process.h"

#include "tests/support/files.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sstream>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The temporary folder (and in it the state folder) of every program the
// tests run, open to all as /tmp is; made before the first run, removed when
// the tests end.
std::string runFolder;

void RemoveRunFolder()
{
    RemoveTree(runFolder);
}

const std::string &RunFolder()
{
    if (runFolder.empty()) {
        std::string pattern = TempBase() + "/molv-runs-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) {
            runFolder = name.data();
            chmod(runFolder.c_str(), 01777);
            atexit(RemoveRunFolder);
        }
    }
    return runFolder;
}

// In the child after fork: its standard streams, its surroundings and
// limits, then the program. Each set-up step that fails has its own exit
// code, which the test then shows.
[[noreturn]] void ExecChild(const std::vector<std::string> &command, const RunOptions &options, int outFd,
                            int errFd, int keepFd)
{
    dup2(outFd, 1);
    dup2(errFd, 2);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    // Nothing of the test (the other end of a pipe, say) stays open in the
    // program but what it is meant to have.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0)
        _exit(126);
    // A program of the project whose save fails keeps the edits in the
    // user's state folder or the temporary folder: never in the real ones of
    // the user running the tests, unless a test names them.
    setenv("XDG_STATE_HOME", (RunFolder() + "/state").c_str(), 1);
    setenv("TMPDIR", RunFolder().c_str(), 1);
    for (const std::string &entry : options.environment)
        putenv(strdup(entry.c_str()));
    if (options.fileSizeLimit != RLIM_INFINITY) {
        // A write past the limit then fails with EFBIG instead of killing
        // the program.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(124);
    if (!options.shrinkPath.empty()) {
        if (ptrace(PTRACE_TRACEME, 0, 0, 0) != 0)
            _exit(125);
        raise(SIGSTOP);
    }
    alarm(options.hangGuardSeconds);
    std::vector<char *> argv;
    for (const std::string &part : command)
        argv.push_back(const_cast<char *>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// A file for one of the child's output streams, already unlinked.
int OutputFile()
{
    std::string pattern = TempBase() + "/molv-run-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        perror("mkstemp");
        abort();
    }
    unlink(name.data());
    return descriptor;
}

std::string Slurp(int descriptor)
{
    std::string text;
    lseek(descriptor, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(descriptor, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True when descriptor of process pid is the file at path.
bool DescriptorIs(pid_t pid, uint64_t descriptor, const std::string &path)
{
    char link[PATH_MAX];
    std::string proc = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
    ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
    return n > 0 && std::string(link, static_cast<size_t>(n)) == path;
}

// Follows the traced child from syscall to syscall until it is about to read
// from the file for the chosen time, cuts the file there and lets it go on
// untraced.
void ShrinkDuringRead(pid_t child, const RunOptions &options, RunResult &result, int &status)
{
    std::string path = std::filesystem::canonical(options.shrinkPath).string();
    ptrace(PTRACE_SETOPTIONS, child, 0, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    int deliver = 0;
    int reads = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, 0, deliver);
        deliver = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return;
        int signal = WSTOPSIG(status);
        if (signal == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info;
            if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) {
                result.traceable = false;
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return;
            }
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_read &&
                DescriptorIs(child, info.entry.args[0], path) && ++reads == options.shrinkAtRead) {
                result.shrunk = truncate(path.c_str(), options.shrinkTo) == 0;
                ptrace(PTRACE_DETACH, child, 0, 0);
                waitpid(child, &status, 0);
                return;
            }
        } else if (signal != SIGTRAP) {
            // A signal of the program's own (the hang guard's among them)
            // goes on to it; the stop after exec is the tracer's.
            deliver = signal;
        }
    }
}

// The command with the words of MOLV_RUN_PREFIX before it when it starts a
// program of this build, so that a checker (scripts/valgrind-check's
// memcheck) sees every whole run of the programs the tests make; the tools
// the tests call on the side (the X tools, outside readers) run as they
// are. The words are split at blanks, without quoting.
std::vector<std::string> WithRunPrefix(const std::vector<std::string> &command)
{
    const char *prefix = getenv("MOLV_RUN_PREFIX");
    if (prefix == nullptr || command.empty() || command[0].rfind(BinaryPath(""), 0) != 0)
        return command;
    std::vector<std::string> prefixed;
    std::istringstream words(prefix);
    for (std::string word; words >> word;)
        prefixed.push_back(word);
    if (prefixed.empty())
        return command;
    if (prefixed[0].find('/') == std::string::npos && !FindProgram(prefixed[0]).empty())
        prefixed[0] = FindProgram(prefixed[0]);
    prefixed.insert(prefixed.end(), command.begin(), command.end());
    return prefixed;
}

}  // namespace

RunResult RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                     const RunOptions &options)
{
    // Output goes through files, so a chatty child can never block on a pipe.
    int outFd = OutputFile();
    int errFd = OutputFile();
    std::vector<std::string> command = {program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command = WithRunPrefix(command);
    bool traced = !options.shrinkPath.empty();
    RunFolder();
    pid_t child = fork();
    if (child == 0)
        ExecChild(command, options, outFd, errFd, -1);
    RunResult result;
    int status = 0;
    waitpid(child, &status, traced ? WUNTRACED : 0);
    if (traced && WIFSTOPPED(status))
        ShrinkDuringRead(child, options, result, status);
    else if (traced)
        result.traceable = false;
    while (!WIFEXITED(status) && !WIFSIGNALED(status))
        waitpid(child, &status, 0);
    result.exitCode = ExitCode(status);
    result.out = Slurp(outFd);
    result.err = Slurp(errFd);
    close(outFd);
    close(errFd);
    return result;
}

Background StartProgram(const std::vector<std::string> &command, const RunOptions &options,
                        const std::string &outputFile, const std::string &errorFile, int keepFd)
{
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = errorFile.empty() ? out : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Background process;
    std::vector<std::string> prefixed = WithRunPrefix(command);
    RunFolder();
    process.pid = fork();
    if (process.pid == 0)
        ExecChild(prefixed, options, out, err, keepFd);
    close(out);
    if (err != out)
        close(err);
    return process;
}

bool WaitFor(Background &process, std::chrono::milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (process.pid > 0) {
        int status = 0;
        pid_t done = waitpid(process.pid, &status, WNOHANG);
        if (done == process.pid) {
            process.exitCode = ExitCode(status);
            process.pid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void Stop(Background &process)
{
    if (process.pid > 0) {
        kill(process.pid, SIGKILL);
        WaitFor(process, std::chrono::seconds(5));
    }
}

std::vector<std::string> CopiesForOtherUsers(const std::vector<std::string> &command,
                                             const std::string &folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    // Set apart from the umask, which mkdir would apply.
    fs::permissions(folder, fs::perms(0755), fs::perm_options::replace);
    std::vector<std::string> copies = command;
    for (std::string &part : copies) {
        std::error_code error;
        if (!fs::is_regular_file(part, error))
            continue;
        fs::path copy = fs::path(folder) / fs::path(part).filename();
        fs::copy_file(part, copy, fs::copy_options::overwrite_existing);
        bool runnable = (fs::status(part).permissions() & fs::perms::owner_exec) != fs::perms::none;
        fs::permissions(copy, fs::perms(runnable ? 0755 : 0644), fs::perm_options::replace);
        part = copy.string();
    }
    return copies;
}

std::string BinaryPath(const std::string &name)
{
    return std::string(MOLV_BINARY_DIR) + "/" + name;
}

std::string FindProgram(const std::string &name)
{
    const char *path = getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = folder + "/" + name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}
