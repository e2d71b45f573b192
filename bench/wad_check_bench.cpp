// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark of grix CHECK_WAD: every level of both Freedoom IWADs, and the largest level the WAD
// format allows, each beside the time to read the lumps it checks.
#include "base/errors.h"
#include "bench/bench.h"
#include "grix/grix.h"
#include "wad/wad.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds a large level as a PWAD in memory, writes it to the work directory, and registers two
// benchmarks for it and for each Freedoom IWAD: a full grix CHECK_WAD run, and a bare read of the
// lumps as the yardstick. Put16 and Put32 append little-endian numbers, from which the lumps,
// header and directory are put together. RegisterWadCheckBenchmarks reads benchWorkDir and
// freedoomWad, so both must be set before it is called. Both benchmarks release their blocks with
// the timer paused, so that cleanup is not counted.
void Put16(std::vector<uint8_t> &bytes, int value)
{
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Takes 64 bits so that offsets and sizes pass without a cast, but keeps only the low 32, lowest
// byte first.
void Put32(std::vector<uint8_t> &bytes, int64_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// Rooms of 128 units in a square of 180 by 180: 32761 vertexes, 65160
// linedefs (the most that 16-bit sidedef numbers leave room for with one
// sidedef per room), 32400 sectors of random heights and tags, some lines
// locked, teleporting, impassable or blocking monsters, and 32767 things of
// every kind at random. MAP01, so every type loads.
std::vector<uint8_t> LargestLevelWad()
{
    // The origin is minus half the side, 180 * 128 / 2 = 11520, so coordinates run from -11520 to
    // 11520 and fit the format's signed 16 bits.
    constexpr int rooms = 180, corners = rooms + 1, origin = -11520, size = 128;
    // The fixed seed repeats the same level on each run, which keeps timings comparable. The draws
    // share one sequence, so adding or moving one changes everything generated after it.
    std::mt19937 random(5);
    std::vector<uint8_t> vertexes, linedefs, sidedefs, sectors, things;
    for (int j = 0; j < corners; ++j)
        for (int i = 0; i < corners; ++i) {
            Put16(vertexes, origin + size * i);
            Put16(vertexes, origin + size * j);
        }
    // Rooms are numbered row by row, and this number serves as both the sidedef and the sector
    // number: room (2, 1) is 182.
    auto room = [](int i, int j) { return j * rooms + i; };
    auto line = [&](int from, int to, int front, int back) {
        static const int specials[] = {26, 27, 28, 32, 33, 34, 99, 133, 134, 135, 136, 137, 39, 97, 125, 126};
        int special = random() % 50 == 0 ? specials[random() % std::size(specials)] : 0;
        // A line without a back side is always impassable (1). The others are two-sided (4), and
        // one in twenty of them is made impassable as well; 2 blocks monsters.
        int flags = (back < 0 ? 1 : 4) | (random() % 20 == 0 ? 1 : 0) | (random() % 20 == 0 ? 2 : 0);
        // A braced list is evaluated left to right, so the tag is drawn after the special and the
        // flags. 0xFFFF is the format's "no sidedef".
        for (int value : {from, to, flags, special, static_cast<int>(random() % 64), front, back < 0 ? 0xFFFF : back})
            Put16(linedefs, value);
    };
    for (int j = 0; j < corners; ++j)
        for (int i = 0; i < rooms; ++i) {
            // A line's front is on its right, so one running east faces the room south of it. The
            // bottom edge has no room there and runs west instead, to face row 0.
            int west = j * corners + i, east = west + 1;
            if (j == 0)
                line(east, west, room(i, 0), -1);
            else if (j == rooms)
                line(west, east, room(i, rooms - 1), -1);
            else
                line(west, east, room(i, j - 1), room(i, j));
        }
    for (int i = 0; i < corners; ++i)
        for (int j = 0; j < rooms; ++j) {
            // Running north, a line faces the room to its east. The last column has none and is
            // turned round to face west; the first column has a front but no back.
            int south = j * corners + i, north = south + corners;
            if (i == rooms)
                line(north, south, room(rooms - 1, j), -1);
            else
                line(south, north, room(i, j), i == 0 ? -1 : room(i - 1, j));
        }
    for (int r = 0; r < rooms * rooms; ++r) {
        Put16(sidedefs, 0);
        Put16(sidedefs, 0);
        for (int texture = 0; texture < 3; ++texture) {
            sidedefs.push_back('-');
            sidedefs.insert(sidedefs.end(), 7, 0);
        }
        // Sidedef r belongs to sector r, which lets the lines above use the room number as their
        // sidedef.
        Put16(sidedefs, r);
        int floor = static_cast<int>(random() % 5) * 16;
        Put16(sectors, floor);
        Put16(sectors, floor + (random() % 10 == 0 ? 0 : 40 + static_cast<int>(random() % 160)));
        sectors.insert(sectors.end(), 18, 0);
        Put16(sectors, 160);
        Put16(sectors, 0);
        Put16(sectors, static_cast<int>(random() % 64));
    }
    // Types are drawn evenly from this list, so 14, listed twice, comes up twice as often as
    // another entry.
    static const int types[] = {1, 2, 3, 4, 11, 3004, 9, 3001, 3002, 58, 3005, 3006, 3003, 7, 16, 64, 65, 66,
                                67, 68, 69, 71, 84, 2035, 2028, 48, 30, 5, 6, 13, 38, 39, 40, 14, 14, 2014, 2011};
    // Both ends are included, so a thing may stand on the outer walls.
    std::uniform_int_distribution<int> place(origin, origin + rooms * size);
    for (int i = 0; i < 32767; ++i)
        for (int value : {place(random), place(random), 0, types[random() % std::size(types)],
                          static_cast<int>(random() % 32)})
            Put16(things, value);
    const std::pair<const char *, std::vector<uint8_t> *> lumps[] = {
        {"MAP01", nullptr}, {"THINGS", &things}, {"LINEDEFS", &linedefs}, {"SIDEDEFS", &sidedefs},
        {"VERTEXES", &vertexes}, {"SECTORS", &sectors}};
    std::vector<uint8_t> wad = {'P', 'W', 'A', 'D'}, directory;
    // Lump data starts right after the 12-byte header. MAP01 is an empty marker, so it and THINGS
    // both get offset 12; THINGS is 32767 * 10 bytes, which puts LINEDEFS at 327682.
    int64_t offset = 12;
    std::vector<uint8_t> data;
    for (const auto &[name, bytes] : lumps) {
        int64_t length = bytes != nullptr ? static_cast<int64_t>(bytes->size()) : 0;
        Put32(directory, offset);
        Put32(directory, length);
        // A directory name takes exactly 8 bytes: THINGS gets two NULs, LINEDEFS fills the field
        // with no terminator.
        std::string padded(name);
        padded.resize(8, '\0');
        directory.insert(directory.end(), padded.begin(), padded.end());
        if (bytes != nullptr)
            data.insert(data.end(), bytes->begin(), bytes->end());
        offset += length;
    }
    Put32(wad, static_cast<int64_t>(std::size(lumps)));
    // After the loop the offset is just past the last lump, where the directory is appended.
    Put32(wad, offset);
    wad.insert(wad.end(), data.begin(), data.end());
    wad.insert(wad.end(), directory.begin(), directory.end());
    return wad;
}

// grix's whole run of the command, its report sent to /dev/null.
void BenchCheckWad(benchmark::State &state, const std::string &path)
{
    // RunGrix takes writable argument strings, so these are local copies that must outlive the
    // loop.
    std::string program = "grix", command = "CHECK_WAD", json = "--json", wad = path;
    char *arguments[] = {program.data(), wad.data(), command.data(), json.data(), nullptr};
    int null = open("/dev/null", O_WRONLY), saved = dup(STDOUT_FILENO);
    int code = 0;
    for (auto _ : state) {
        // Empties the buffer while stdout still points at the real output; otherwise text already
        // waiting there would go to /dev/null with the report.
        fflush(stdout);
        dup2(null, STDOUT_FILENO);
        code = RunGrix(4, arguments);
        // Pushes the rest of the report out before stdout is restored, so none of it lands among
        // the benchmark's results. This flush is timed as part of the run.
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        state.PauseTiming();
        ReleaseAllBlocks();
        state.ResumeTiming();
    }
    close(null);
    close(saved);
    // Shows the last run's exit code beside the time, so a run that ended early can be told from a
    // full check.
    state.SetLabel("exit code " + std::to_string(code));
}

// What any check of the WAD must do: open it and read every lump.
void BenchReadLumps(benchmark::State &state, const std::string &path)
{
    int64_t bytes = 0;
    for (auto _ : state) {
        OpenAnyWad(path.c_str());
        for (const LumpEntry *entry = lumpDirectory.firstLump; entry != nullptr; entry = NextLump(entry)) {
            // Markers such as MAP01 have no data to read.
            if (entry->size <= 0)
                continue;
            // Each lump gets a block of its own that stays allocated until the pass is over, so
            // the allocations count in the time too.
            uint8_t *data = static_cast<uint8_t *>(MustAlloc(static_cast<size_t>(entry->size)));
            SeekWad(entry->offset);
            ReadWadBytes(data, entry->size);
            bytes += entry->size;
        }
        CloseWad();
        state.PauseTiming();
        ReleaseAllBlocks();
        state.ResumeTiming();
    }
    // Uses the total, so that the compiler cannot drop the sum as unused.
    benchmark::DoNotOptimize(bytes);
}

} // namespace

void RegisterWadCheckBenchmarks()
{
    static std::string largest = benchWorkDir + "/largest-level.wad";
    std::vector<uint8_t> wad = LargestLevelWad();
    FILE *file = fopen(largest.c_str(), "wb");
    // fclose is checked as well, because buffered bytes may fail to reach the disk only then.
    if (file == nullptr || fwrite(wad.data(), 1, wad.size(), file) != wad.size() || fclose(file) != 0) {
        fprintf(stderr, "cannot write %s\n", largest.c_str());
        exit(1);
    }
    static const std::string freedoom1 = freedoomWad;
    // Swaps the last five characters, so freedoom1.wad becomes freedoom2.wad; freedoomWad has to
    // end in one digit and ".wad".
    static const std::string freedoom2 = freedoom1.substr(0, freedoom1.size() - 5) + "2.wad";
    const std::pair<const char *, const std::string *> cases[] = {
        {"CheckWad/freedoom1", &freedoom1}, {"CheckWad/freedoom2", &freedoom2}, {"CheckWad/largest-level", &largest}};
    // This only registers the cases; they run when the benchmark library is started. The shared
    // name prefix keeps a check and its yardstick together under one filter.
    for (const auto &[name, path] : cases) {
        benchmark::RegisterBenchmark(name, BenchCheckWad, *path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(name) + "/ref:read-lumps").c_str(), BenchReadLumps, *path)
            ->Unit(benchmark::kMillisecond);
    }
}
