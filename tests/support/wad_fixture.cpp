// SPDX-License-Identifier: GPL-2.0-or-later
// Fixture writers and the process runner of the tests.
#include "tests/support/wad_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

void PutShort(Bytes &bytes, int value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutLong(Bytes &bytes, int64_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

Bytes VertexesLump(const std::vector<FixtureVertex> &vertices)
{
    Bytes bytes;
    for (const FixtureVertex &v : vertices) {
        PutShort(bytes, v.x);
        PutShort(bytes, v.y);
    }
    return bytes;
}

Bytes LinedefsLump(const std::vector<FixtureLinedef> &linedefs)
{
    Bytes bytes;
    for (const FixtureLinedef &l : linedefs) {
        PutShort(bytes, l.start);
        PutShort(bytes, l.end);
        for (int i = 0; i < 5; ++i)
            PutShort(bytes, i == 3 ? 0 : 0xFFFF * (i == 4));
    }
    return bytes;
}

Bytes ThingsLump(const std::vector<std::vector<int>> &things)
{
    Bytes bytes;
    for (const std::vector<int> &t : things)
        for (int value : t)
            PutShort(bytes, value);
    return bytes;
}

Bytes BuildWad(const std::vector<FixtureLump> &lumps, const std::string &identification,
               int64_t lumpCountOverride)
{
    Bytes bytes(identification.begin(), identification.end());
    int64_t count = lumpCountOverride >= 0 ? lumpCountOverride : static_cast<int64_t>(lumps.size());
    PutLong(bytes, count);
    size_t directoryField = bytes.size();
    PutLong(bytes, 0);
    std::vector<int32_t> offsets;
    for (const FixtureLump &lump : lumps) {
        offsets.push_back(static_cast<int32_t>(bytes.size()));
        bytes.insert(bytes.end(), lump.data.begin(), lump.data.end());
    }
    int64_t directory = static_cast<int64_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[directoryField + i] = static_cast<uint8_t>((directory >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < lumps.size(); ++i) {
        const FixtureLump &lump = lumps[i];
        PutLong(bytes, lump.overrideOffset ? lump.offset : offsets[i]);
        PutLong(bytes, lump.overrideSize ? lump.size : static_cast<int32_t>(lump.data.size()));
        for (size_t c = 0; c < 8; ++c)
            bytes.push_back(c < lump.name.size() ? static_cast<uint8_t>(lump.name[c]) : 0);
    }
    return bytes;
}

std::vector<FixtureLump> SimpleLevel(const std::string &marker,
                                     const std::vector<FixtureVertex> &vertices,
                                     const std::vector<FixtureLinedef> &linedefs,
                                     const std::vector<std::vector<int>> &things)
{
    std::vector<FixtureLump> lumps;
    lumps.push_back({marker, {}});
    lumps.push_back({"THINGS", ThingsLump(things)});
    lumps.push_back({"LINEDEFS", LinedefsLump(linedefs)});
    lumps.push_back({"SIDEDEFS", Bytes(30 * linedefs.size(), 0)});
    lumps.push_back({"VERTEXES", VertexesLump(vertices)});
    return lumps;
}

std::string MakeTempDir()
{
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/molv-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        perror("mkdtemp");
        abort();
    }
    return buffer.data();
}

void RemoveTree(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool ReadFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool FileExists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::string ThingFileText(const std::vector<std::vector<int>> &things)
{
    std::string text = "VNH - THINGS\r\n" + std::to_string(things.size()) + "\r\n";
    char line[80];
    for (const std::vector<int> &t : things) {
        snprintf(line, sizeof line, "%5d %5d %5d %5d %5d\r\n", t[0], t[1], t[2], t[3], t[4]);
        text += line;
    }
    return text + "END\r\n";
}

static std::string Slurp(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

RunResult RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                     const std::vector<std::string> &extraEnv, const std::string &workingDir)
{
    // Output goes through files, so a chatty child can never block on a pipe.
    char outName[] = "/tmp/molv-out-XXXXXX";
    char errName[] = "/tmp/molv-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    unlink(outName);
    unlink(errName);
    pid_t child = fork();
    if (child == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0)
            _exit(126);
        for (const std::string &entry : extraEnv)
            putenv(strdup(entry.c_str()));
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        // A program that hangs is ended by the alarm, which survives exec,
        // so a hang fails its test instead of stalling the suite.
        alarm(120);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    lseek(outFd, 0, SEEK_SET);
    lseek(errFd, 0, SEEK_SET);
    result.out = Slurp(outFd);
    result.err = Slurp(errFd);
    close(outFd);
    close(errFd);
    return result;
}

std::string BinaryPath(const std::string &name)
{
    return std::string(MOLV_BINARY_DIR) + "/" + name;
}

std::string FreedoomWad()
{
    const char *candidates[] = {"/usr/share/games/doom/freedoom1.wad", "/usr/share/doom/freedoom1.wad"};
    for (const char *path : candidates)
        if (access(path, R_OK) == 0)
            return path;
    return "";
}
